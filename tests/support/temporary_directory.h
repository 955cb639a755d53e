#pragma once
#include <string>

// A fresh directory under /tmp for one test, removed with everything in it
// when the object goes. path() has no trailing slash; prefix() has one, as
// the design-file prefix wants it.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& label = "test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string prefix() const { return path_ + "/"; }

private:
    std::string path_;
};
