#pragma once
// The one exception class of the dataset layer: a programming or input error
// with a message meant for the person who has to fix it.

#include <QString>
#include <stdexcept>

namespace fennaro::dataset {

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace fennaro::dataset
