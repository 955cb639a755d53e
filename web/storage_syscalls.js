// The program's file operations that reach the design folder in the
// browser's storage (Module.page.storage, web/design_storage.js): a rename,
// by which Save puts a design in place, and an fsync. Each waits for the
// storage (as the program's other waits do, web/page_waits.js) and fails
// with EACCES when the page refuses the name or the folder, with EIO when the
// storage fails or does not answer in time.
mergeInto(LibraryManager.library, {
  $storageErrno__deps: ['$FS'],
  $storageErrno: function(error) {
    if (error instanceof FS.ErrnoError) return error.errno;
    return error && error.refused ? {{{ cDefine('EACCES') }}} : {{{ cDefine('EIO') }}};
  },

  __syscall_rename__deps: ['$FS', '$PATH_FS', '$SYSCALLS', '$pageWait', '$storageErrno'],
  __syscall_rename__postset: '___syscall_rename.suspends = true;',
  __syscall_rename: function(oldPath, newPath) {
    var from = PATH_FS.resolve(SYSCALLS.getStr(oldPath));
    var to = PATH_FS.resolve(SYSCALLS.getStr(newPath));
    return pageWait(function() {
      return Module.page.storage.rename(from, to).then(function() { return 0; },
                                                       function(error) { return -storageErrno(error); });
    });
  },

  fd_sync__deps: ['$FS', '$pageWait', '$storageErrno'],
  fd_sync__postset: '_fd_sync.suspends = true;',
  fd_sync: function(fd) {
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    return pageWait(function() {
      return Module.page.storage.synced(stream.path).then(function() { return 0; },
                                                          function(error) { return storageErrno(error); });
    });
  },
});
