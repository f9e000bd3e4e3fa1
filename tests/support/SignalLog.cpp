/*
 * Logs the signals of a watched object without declaring a slot for them. The constructor connects
 * them to method numbers that this class does not declare, Qt delivers them through qt_metacall,
 * and that override copies name and arguments into the list that Take empties.
 */
#include "support/SignalLog.h"

#include <QDebug>
#include <QMetaMethod>

#include <ostream>

namespace test {

void PrintTo(const Emission& emission, std::ostream* out)
{
    *out << emission.signal.toStdString() << QDebug::toString(emission.arguments).toStdString();
}

SignalLog::SignalLog(const QObject* source) : m_source(source->metaObject())
{
    // Each signal goes to a slot of its own index, which exists only in qt_metacall.
    for (int index = staticMetaObject.methodCount(); index < m_source->methodCount(); ++index) {
        // Counting starts past QObject's own methods, so destroyed and objectNameChanged are not
        // logged.
        if (m_source->method(index).methodType() == QMetaMethod::Signal)
            QMetaObject::connect(source, index, this, index, Qt::DirectConnection);
    }
}

QList<Emission> SignalLog::Take()
{
    return std::exchange(m_emissions, {});
}

int SignalLog::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    if (call != QMetaObject::InvokeMetaMethod || id < staticMetaObject.methodCount())
        return QObject::qt_metacall(call, id, arguments);
    const QMetaMethod signal = m_source->method(id);
    Emission emission{signal.name(), {}};
    for (int i = 0; i < signal.parameterCount(); ++i) {
        const QMetaType type = signal.parameterMetaType(i);
        // The first entry is the place for a return value, so parameter 0 is at 1.
        const void* value = arguments[i + 1];
        // Wrapped again, a QVariant parameter would not equal the one that Emitted builds.
        emission.arguments.append(type == QMetaType::fromType<QVariant>() ? *static_cast<const QVariant*>(value)
                                                                          : QVariant(type, value));
    }
    m_emissions.append(emission);
    return -1;
}

} // namespace test
