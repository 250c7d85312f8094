#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

QString openFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("ファイルが見つかりません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("ファイルを読む権限がありません。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが循環しています。");
    default:
        return QStringLiteral("ファイルを開けません。");
    }
}

} // namespace

RegularFile::RegularFile(const QString& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_reason = openFailure(errno);
        return;
    }
    // Asked of the open descriptor, so that the file checked is the file read.
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        m_reason = QStringLiteral("通常のファイルではありません。");
        return;
    }
    if (status.st_size == 0) {
        ::close(fd);
        m_reason = QStringLiteral("ファイルが空です。");
        return;
    }
    m_size = status.st_size;
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_reason = QStringLiteral("ファイルを開けません。");
    }
}

} // namespace korvel
