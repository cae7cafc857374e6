/*
 * Wraps SQLite's default VFS so that chosen reads, writes, syncs and locks return an error without
 * reaching the real disk. Opening a file places the real file's handle right behind the wrapper's
 * own; from then on each call on the wrapper either consults fault() first or goes straight to the
 * real handle. fault() counts the matching operations since the last arm() under a mutex and
 * decides which of them fail. The constructor makes the wrapper the default VFS and the destructor
 * gives that place back.
 */
#include "tests/platform/prefs/FaultyDisk.hpp"

#include <cerrno>
#include <new>

namespace qn::prefs_test {

namespace {
// The file methods receive just a sqlite3_file, with no way back to the VFS, so they find the disk
// here. There is one pointer, so one FaultyDisk may live at a time.
FaultyDisk* g_disk = nullptr;
}

// SQLite allocates this as raw bytes and runs no constructor or destructor on it. Hence `base`
// must stay first for the casts to hold, and the name is a heap string that is deleted by hand.
struct FaultyDisk::File {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* name;

    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    // The name is freed even when the real close reports an error.
    static int close(sqlite3_file* f) {
        File* me = of(f);
        const int rc = me->real->pMethods ? me->real->pMethods->xClose(me->real) : SQLITE_OK;
        delete me->name;
        me->name = nullptr;
        return rc;
    }
    static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        if (int rc = g_disk->fault(Op::Read, *of(f)->name)) return rc;
        return of(f)->real->pMethods->xRead(of(f)->real, buf, n, at);
    }
    static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        if (int rc = g_disk->fault(Op::Write, *of(f)->name)) return rc;
        return of(f)->real->pMethods->xWrite(of(f)->real, buf, n, at);
    }
    // Truncation counts as a Write, so it takes its turn in the same tally as xWrite.
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (int rc = g_disk->fault(Op::Write, *of(f)->name)) return rc;
        return of(f)->real->pMethods->xTruncate(of(f)->real, size);
    }
    static int sync(sqlite3_file* f, int flags) {
        if (int rc = g_disk->fault(Op::Sync, *of(f)->name)) return rc;
        return of(f)->real->pMethods->xSync(of(f)->real, flags);
    }
    static int file_size(sqlite3_file* f, sqlite3_int64* size) {
        return of(f)->real->pMethods->xFileSize(of(f)->real, size);
    }
    static int lock(sqlite3_file* f, int level) {
        if (int rc = g_disk->fault(Op::Lock, *of(f)->name)) return rc;
        return of(f)->real->pMethods->xLock(of(f)->real, level);
    }
    // Unlocking is never made to fail and does not add to the Lock count.
    static int unlock(sqlite3_file* f, int level) { return of(f)->real->pMethods->xUnlock(of(f)->real, level); }
    static int check_reserved(sqlite3_file* f, int* out) {
        return of(f)->real->pMethods->xCheckReservedLock(of(f)->real, out);
    }
    static int control(sqlite3_file* f, int op, void* arg) {
        return of(f)->real->pMethods->xFileControl(of(f)->real, op, arg);
    }
    static int sector_size(sqlite3_file* f) { return of(f)->real->pMethods->xSectorSize(of(f)->real); }
    static int device(sqlite3_file* f) { return of(f)->real->pMethods->xDeviceCharacteristics(of(f)->real); }
    static int shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return of(f)->real->pMethods->xShmMap(of(f)->real, page, size, extend, out);
    }
    static int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
        // Only taking a lock can fail; letting one go always works.
        if (flags & SQLITE_SHM_LOCK) {
            // Shared-memory locks share one count with the file locks of xLock.
            if (int rc = g_disk->fault(Op::Lock, *of(f)->name)) return rc;
        }
        return of(f)->real->pMethods->xShmLock(of(f)->real, offset, n, flags);
    }
    static void shm_barrier(sqlite3_file* f) { of(f)->real->pMethods->xShmBarrier(of(f)->real); }
    static int shm_unmap(sqlite3_file* f, int del) { return of(f)->real->pMethods->xShmUnmap(of(f)->real, del); }
    // Pages that SQLite gets through the memory map do not count as Reads.
    static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return of(f)->real->pMethods->xFetch(of(f)->real, at, n, out);
    }
    static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return of(f)->real->pMethods->xUnfetch(of(f)->real, at, p);
    }

    static const sqlite3_io_methods methods;
};

// Entries must follow the member order of sqlite3_io_methods. Version 3 tells SQLite that the
// shared-memory and fetch calls exist, and they are forwarded unchecked, so the real file must
// have them too.
const sqlite3_io_methods FaultyDisk::File::methods = {
    3,       close,       read,   write,   truncate, sync,        file_size, lock,  unlock,  check_reserved,
    control, sector_size, device, shm_map, shm_lock, shm_barrier, shm_unmap, fetch, unfetch,
};

FaultyDisk::FaultyDisk() {
    // Looked up before this VFS is registered as the default; afterwards the same call would
    // return this one, and it would forward to itself.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes for each file: a File, then the real VFS's own file right
    // after it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "qn_faulty_disk";
    vfs_.pAppData = this;
    vfs_.xOpen = x_open;
    vfs_.xDelete = x_delete;
    vfs_.xAccess = x_access;
    vfs_.xFullPathname = x_full_pathname;
    vfs_.xRandomness = x_randomness;
    vfs_.xSleep = x_sleep;
    vfs_.xCurrentTime = x_current_time;
    vfs_.xGetLastError = x_get_last_error;
    vfs_.xCurrentTimeInt64 = x_current_time_int64;
    // Set before registering, so that a file opened through this VFS finds it in place.
    g_disk = this;
    sqlite3_vfs_register(&vfs_, 1);
}

// Connections opened through this VFS must be closed first: their files still call the methods
// above, which need g_disk.
FaultyDisk::~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    g_disk = nullptr;
}

const char* FaultyDisk::name(Op op) {
    switch (op) {
        case Op::Read: return "read";
        case Op::Write: return "write";
        case Op::Sync: return "sync";
        case Op::Lock: return "lock";
    }
    return "?";
}

// Both counts restart, so `nth` is counted from this call and injected() forgets earlier faults.
void FaultyDisk::arm(Op op, int nth, int error, std::string only, int times) {
    std::lock_guard lock(mutex_);
    armed_ = true;
    op_ = op;
    nth_ = nth;
    error_ = error;
    times_ = times;
    seen_ = 0;
    only_ = std::move(only);
    injected_ = 0;
}

// The injected count is kept, so a test can still ask after disarming whether the fault was met.
void FaultyDisk::disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
}

int FaultyDisk::fault(Op op, const std::string& file) {
    std::lock_guard lock(mutex_);
    // Operations of another kind or on other files are not counted, so they do not shift which one
    // is the nth.
    if (!armed_ || op != op_ || file.find(only_) == std::string::npos) return SQLITE_OK;
    ++seen_;
    // With nth 3 and times 2, operations 3 and 4 fail and the 5th passes again; with times 0
    // everything from the 3rd on fails.
    if (seen_ < nth_ || (times_ > 0 && seen_ >= nth_ + times_)) return SQLITE_OK;
    ++injected_;
    // What the system's own VFS makes of each error.
    switch (op) {
        case Op::Read: return SQLITE_IOERR_READ;
        // A full disk has its own result code, which lets the caller tell it from a plain I/O
        // error.
        case Op::Write: return error_ == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        case Op::Sync: return SQLITE_IOERR_FSYNC;
        case Op::Lock: return error_ == EBUSY ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
    }
    return SQLITE_IOERR;
}

int FaultyDisk::x_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
    File* me = File::of(f);
    me->real = reinterpret_cast<sqlite3_file*>(me + 1);
    // Cleared first, so that after the real open a non-null value means there is a real file to
    // close.
    me->real->pMethods = nullptr;
    // SQLite passes a null name for some temporary files, and std::string cannot be built from
    // null.
    me->name = new std::string(name ? name : "");
    const int rc = disk->real_->xOpen(disk->real_, name, me->real, flags, out_flags);
    // SQLite closes a file whose methods are set, even when opening failed.
    me->base.pMethods = me->real->pMethods ? &File::methods : nullptr;
    // With no methods set SQLite will not call close(), so the name has to be freed here.
    if (!me->base.pMethods) {
        delete me->name;
        me->name = nullptr;
    }
    return rc;
}

// Calls on the VFS itself are forwarded without faults. The real VFS is passed as the first
// argument, because its functions expect their own object and not this wrapper.
int FaultyDisk::x_delete(sqlite3_vfs* vfs, const char* name, int sync) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xDelete(r, name, sync);
}
int FaultyDisk::x_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xAccess(r, name, flags, out);
}
int FaultyDisk::x_full_pathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xFullPathname(r, name, n, out);
}
int FaultyDisk::x_randomness(sqlite3_vfs* vfs, int n, char* out) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xRandomness(r, n, out);
}
int FaultyDisk::x_sleep(sqlite3_vfs* vfs, int us) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xSleep(r, us);
}
int FaultyDisk::x_current_time(sqlite3_vfs* vfs, double* out) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xCurrentTime(r, out);
}
int FaultyDisk::x_get_last_error(sqlite3_vfs* vfs, int n, char* out) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xGetLastError(r, n, out);
}
// SQLite may call this because iVersion is 2; it relies on the real VFS providing it as well.
int FaultyDisk::x_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    sqlite3_vfs* r = static_cast<FaultyDisk*>(vfs->pAppData)->real_;
    return r->xCurrentTimeInt64(r, out);
}

}  // namespace qn::prefs_test
