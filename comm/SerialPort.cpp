// The serial port factory and the mapping of COM numbers to device paths.
#include "comm/SerialPort.h"

namespace {

// Decides which serial port object the program gets and which device path a COM number stands for;
// the factory sits in a function-local static, so replacing it affects only ports created
// afterwards.
SerialPort::Factory& InstalledFactory() {
    static SerialPort::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<SerialPort> SerialPort::Create() {
    const Factory& factory = InstalledFactory();
    return factory ? factory() : CreateSystem();
}

void SerialPort::SetFactory(Factory factory) {
    InstalledFactory() = std::move(factory);
}

QString SerialPortPath(int comNumber) {
    if (comNumber < 1)
        return QString();
    const QByteArray configured =
        qgetenv(QStringLiteral("QUORVEX_COM%1").arg(comNumber).toLatin1().constData());
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
#ifdef _WIN32
    return QStringLiteral("\\\\.\\COM%1").arg(comNumber);
#else
    // COM numbers start at 1 and ttyS numbers at 0, so COM1 becomes /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
#endif
}
