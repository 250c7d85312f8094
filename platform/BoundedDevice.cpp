#include "platform/BoundedDevice.h"

#include <algorithm>

namespace korvel {

BoundedDevice::BoundedDevice(QIODevice& source, qint64 limit, const std::atomic<bool>& cancelled)
    : m_source(source)
    , m_limit(limit)
    , m_cancelled(cancelled)
{
    // Unbuffered: a buffer of our own would read ahead of the limit, and keep
    // what it read after the limit moved.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool BoundedDevice::seek(qint64 pos)
{
    return QIODevice::seek(pos) && m_source.seek(pos);
}

qint64 BoundedDevice::size() const
{
    return std::min(m_source.size(), m_limit);
}

bool BoundedDevice::atEnd() const
{
    return m_cancelled.load(std::memory_order_relaxed) || m_source.pos() >= m_limit
        || m_source.atEnd();
}

qint64 BoundedDevice::readData(char* data, qint64 maxSize)
{
    if (m_cancelled.load(std::memory_order_relaxed))
        return 0;
    const qint64 left = m_limit - m_source.pos();
    if (left <= 0)
        return 0;
    const qint64 got = m_source.read(data, std::min(maxSize, left));
    return got < 0 ? 0 : got;
}

} // namespace korvel
