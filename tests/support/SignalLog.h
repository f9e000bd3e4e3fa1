#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <iosfwd>

namespace test {

struct Emission {
    QByteArray signal;
    QVariantList arguments;

    bool operator==(const Emission&) const = default;
};

/// An emission to compare with; texts may be given as literals.
template <typename... Arguments>
Emission Emitted(const char* signal, const Arguments&... arguments)
{
    const auto wrap = []<typename T>(const T& value) {
        if constexpr (std::is_array_v<T>)
            return QVariant(QString(value));
        else
            return QVariant::fromValue(value);
    };
    return {signal, {wrap(arguments)...}};
}

void PrintTo(const Emission& emission, std::ostream* out);

/// Records every signal of an object, in order. The signals must come on the thread that reads the log.
class SignalLog : public QObject {
public:
    explicit SignalLog(const QObject* source);

    qsizetype Count() const { return m_emissions.size(); }
    /// What has been emitted since the last call.
    QList<Emission> Take();

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    const QMetaObject* m_source;
    QList<Emission> m_emissions;
};

} // namespace test
