#pragma once
// A folder write-protected (mode 0555) for the fixture's life, as a user
// meets it. Root writes through file modes, so for root the calling thread
// also leaves CAP_DAC_OVERRIDE out of its effective capabilities until the
// end: a new file there fails with EACCES for root too. The capability is
// the thread's: the write to test must run on the thread that made this.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WriteProtectedFolder {
public:
    explicit WriteProtectedFolder(const QString& folder) : folder_(folder) {
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::ExeOther);
        if (::geteuid() != 0 || !capabilities(SYS_capget, saved_)) return;
        Caps dropped = saved_;
        dropped.data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        dropped_ = capabilities(SYS_capset, dropped);
    }
    ~WriteProtectedFolder() {
        if (dropped_) capabilities(SYS_capset, saved_);
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    WriteProtectedFolder(const WriteProtectedFolder&) = delete;
    WriteProtectedFolder& operator=(const WriteProtectedFolder&) = delete;

private:
    struct Caps {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    };
    static bool capabilities(long call, Caps& c) { return ::syscall(call, &c.header, c.data) == 0; }

    QString folder_;
    Caps saved_;
    bool dropped_ = false;
};
