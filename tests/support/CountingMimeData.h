#pragma once

#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

// An offer, a clipboard's or a drag's, whose data is counted as it is fetched:
// each fetch is a wait on its owner, which may never answer.
class CountingMimeData : public QMimeData {
public:
    CountingMimeData(QStringList offered, std::map<QString, QByteArray> held)
        : m_offered(std::move(offered))
        , m_held(std::move(held))
    {
    }

    QStringList formats() const override { return m_offered; }

    mutable std::vector<std::string> fetched;

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        fetched.push_back(format.toStdString());
        const auto found = m_held.find(format);
        return found == m_held.end() ? QVariant() : QVariant(found->second);
    }

private:
    QStringList m_offered;
    std::map<QString, QByteArray> m_held;
};

} // namespace korvel::test
