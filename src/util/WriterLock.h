#pragma once
// One writer at a time: while a process may write a planning file it holds a lock file beside
// it, as office programs on Linux keep one: ".~lock.NAME#" holding
// "user,host,program,process,DD.MM.YYYY HH:MM;". The file is created exclusively (mode 0600) and
// held with an advisory lock of the kernel for as long as the process holds it, so a lock whose
// process is gone (killed, crashed) is told apart from a held one and taken over — but only one
// of this host, whose processes can be seen. When the lock is taken, the half-written files a
// killed writer left beside the file (".NAME.XXXXXX", "NAME~XXXXXX") are removed.

#include <stdexcept>
#include <string>

namespace wevo {

// Another process holds the lock; what() is the German message naming who and since when.
class FileLocked : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class WriterLock {
  public:
    // Takes the lock of `file` for this process. Throws FileLocked when another process holds
    // it. In a folder where no file can be made (write-protected, read-only) no lock is taken:
    // nobody can replace the file there anyway.
    explicit WriterLock(const std::string& file);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Gives the lock up before the object ends.
    void release();

    // ".~lock.NAME#" beside the file.
    static std::string PathFor(const std::string& file);

  private:
    bool create(const std::string& content);
    bool takeOverStale(const std::string& file, const std::string& content);
    std::string path_;
    int fd_ = -1;
};

// Removes what a killed writer of `file` left beside it (see above). Only the holder of the lock
// that guards `file` may call it: a writer at work leaves the same names.
void RemoveHalfWrittenBeside(const std::string& file);

}  // namespace wevo
