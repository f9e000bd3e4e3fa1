#pragma once

#include <QStringList>
#include <QtGlobal>

namespace test {

/// Collects what any thread writes to Qt's log while it lives. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    Q_DISABLE_COPY_MOVE(LogCapture)

    QStringList Lines() const;

private:
    QtMessageHandler m_previous;
};

} // namespace test
