/*
 * Passes the drawing through files in a fresh temporary folder to a child process and reads its
 * picture back. The files and the folder are removed whether or not the conversion worked.
 */
#include "app/svg_png.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

std::optional<std::string> svgToPng(const std::string& svg, std::string& error) {
    std::string folder = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                         "/quandometrix-png-XXXXXX";
    // mkdtemp replaces the six X's inside the string itself, so the paths below can be built only
    // after it.
    if (!mkdtemp(folder.data())) {
        error = "cannot make a temporary folder for the PNG";
        return std::nullopt;
    }
    const std::string in = folder + "/figure.svg";
    const std::string out = folder + "/figure.png";
    // The unnamed stream closes at the end of this statement, so the file is written out before
    // the child starts.
    std::ofstream(in, std::ios::binary) << svg;
    // rsvg-convert runs with the drawing's and the picture's paths as its arguments, no shell between.
    const pid_t child = fork();
    if (child == 0) {
        execlp("rsvg-convert", "rsvg-convert", "--format=png", "--background-color=white", "-o", out.c_str(), in.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when the program could not be started; the parent recognises 127.
        _exit(127);
    }
    int status = -1;
    if (child > 0) waitpid(child, &status, 0);
    std::optional<std::string> png;
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream file(out, std::ios::binary);
        png = std::string(std::istreambuf_iterator<char>(file), {});
    } else {
        error = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127
                    ? "--png needs rsvg-convert (Debian's librsvg2-bin)"
                    : "rsvg-convert could not render a figure";
    }
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(folder.c_str());
    return png;
}
