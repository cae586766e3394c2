#!/usr/bin/python3
"""A folder seen through FUSE with every call answered after DELAY seconds,
as a network home answers on a bad day: a probe for what waits on the disk,
never run by CTest.

    slow_fs.py BACKING MOUNTPOINT [--delay S]

Passes every call through to BACKING. Runs in the foreground, a thread a
call, until unmounted (fusermount -u MOUNTPOINT). Needs Debian's
python3-fusepy (/usr/bin/python3) and /dev/fuse. Files written through the
mount raise inotify events for watchers of the mount, as on a local disk.
"""
import argparse
import errno
import os
import time

from fusepy import FUSE, FuseOSError, Operations


class Slow(Operations):
    def __init__(self, backing, delay):
        self.backing = os.path.realpath(backing)
        self.delay = delay

    def __call__(self, op, path, *args):
        if op not in ("init", "destroy"):
            time.sleep(self.delay)
        return super().__call__(op, self.backing + path, *args)

    def access(self, path, mode):
        if not os.access(path, mode):
            raise FuseOSError(errno.EACCES)

    chmod = os.chmod
    chown = os.chown

    def create(self, path, mode, fi=None):
        return os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        return os.fdatasync(fh) if datasync else os.fsync(fh)

    def getattr(self, path, fh=None):
        st = os.lstat(path)
        return {key: getattr(st, key) for key in ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink",
                                                  "st_size", "st_uid", "st_ino")}

    def link(self, target, source):
        return os.link(self.backing + source, target)

    mkdir = os.mkdir

    def open(self, path, flags):
        return os.open(path, flags)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(path)

    readlink = os.readlink

    def release(self, path, fh):
        return os.close(fh)

    def rename(self, old, new):
        return os.rename(old, self.backing + new)

    rmdir = os.rmdir

    def statfs(self, path):
        st = os.statvfs(path)
        return {key: getattr(st, key) for key in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                                                  "f_files", "f_flag", "f_frsize", "f_namemax")}

    def symlink(self, target, source):
        return os.symlink(source, target)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            return os.ftruncate(fh, length)
        return os.truncate(path, length)

    unlink = os.unlink

    def utimens(self, path, times=None):
        return os.utime(path, times)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("backing")
    parser.add_argument("mountpoint")
    parser.add_argument("--delay", type=float, default=2.0)
    args = parser.parse_args()
    FUSE(Slow(args.backing, args.delay), args.mountpoint, foreground=True, nothreads=False)


main()
