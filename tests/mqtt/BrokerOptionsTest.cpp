#include "mqtt/BrokerOptions.h"
#include "mqtt/BrokerAddresses.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace thermo4::mqtt {
namespace {

TEST(ConnectTargets, ReachEveryAddressAndKeepTheNameForTls) {
    struct Case {
        const char* what;
        QList<QByteArray> addresses;
        bool tls;
        QList<ConnectTarget> expected;
    };
    const Case cases[] = {
        {"localhost, plain", {"::1", "127.0.0.1"}, false, {{"::1", "::"}, {"127.0.0.1", "0.0.0.0"}}},
        {"localhost, TLS", {"::1", "127.0.0.1"}, true, {{"broker", "::"}, {"broker", "0.0.0.0"}}},
        {"two IPv4 addresses, plain",
         {"10.0.0.5", "10.0.0.6"},
         false,
         {{"10.0.0.5", "0.0.0.0"}, {"10.0.0.6", "0.0.0.0"}}},
        // TLS checks the certificate against the name: one attempt per family.
        {"IPv4, IPv6, IPv4, TLS",
         {"10.0.0.5", "fd00::5", "10.0.0.6"},
         true,
         {{"broker", "0.0.0.0"}, {"broker", "::"}}},
        {"no address", {}, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectTargets(QStringLiteral("broker"), c.addresses, c.tls), c.expected) << c.what;
    }
    EXPECT_EQ(HostAndPort(QStringLiteral("::1"), 1883), QStringLiteral("[::1]:1883"));
    EXPECT_EQ(HostAndPort(QStringLiteral("broker.lan"), 8883), QStringLiteral("broker.lan:8883"));
}

TEST(ConnectTargets, TheResolverGivesNumericAddressesOrSaysWhy) {
    QString error;
    EXPECT_EQ(ResolveBroker(QStringLiteral("127.0.0.1"), &error), QList<QByteArray>{"127.0.0.1"});
    EXPECT_TRUE(ResolveBroker(QStringLiteral("no-such-host.invalid"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("host name"))) << error.toStdString();
}

class PasswordFile : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, QFile::Permissions permissions) {
        const QString path = m_dir.filePath(QStringLiteral("password"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(PasswordFile, OnlyAPrivateFileGivesItsFirstLine) {
    constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner;
    struct Case {
        QByteArray bytes;
        QFile::Permissions permissions;
        const char* password; // nullptr: refused
        const char* reason;
    };
    const Case cases[] = {
        {"s3cret word\nsecond line\n", kPrivate, "s3cret word", ""},
        {"p\xC3\xA4ss\r\n", kPrivate, "p\u00E4ss", ""},
        {"no line end", QFile::ReadOwner, "no line end", ""},
        {"s3cret\n", kPrivate | QFile::ReadGroup, nullptr, "may be read by other users (mode 0640)"},
        {"s3cret\n", kPrivate | QFile::ReadOther, nullptr, "may be read by other users (mode 0604)"},
        {"\nsecond line\n", kPrivate, nullptr, "no password on the first line"},
        {"", kPrivate, nullptr, "no password on the first line"},
        {QByteArray(5000, 'x'), kPrivate, nullptr, "longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        const QString path = write(c.bytes, c.permissions);
        QString error;
        const std::optional<QString> password = ReadPasswordFile(path, &error);
        if (c.password) {
            EXPECT_EQ(password, QString::fromUtf8(c.password)) << error.toStdString();
        } else {
            EXPECT_FALSE(password) << c.reason;
            EXPECT_TRUE(error.startsWith(path) && error.contains(QString::fromUtf8(c.reason)))
                << error.toStdString();
        }
    }
    QString error;
    EXPECT_FALSE(ReadPasswordFile(m_dir.filePath(QStringLiteral("missing")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file"))) << error.toStdString();
    // A pipe is refused at once, not waited on.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ReadPasswordFile(fifo, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

TEST_F(PasswordFile, TheUrlWinsWithAWarningThenTheFileThenTheEnvironment) {
    const QString file = write("from-file\n", QFile::ReadOwner);
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    QFile::copy(file, shared);
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::ReadOther);
    struct Case {
        QString url;
        QString passwordFile;
        const char* password; // nullptr: refused with error
        const char* error;
    };
    const Case cases[] = {
        {"mqtt://ann:in-url@host/x", file, "in-url", ""},
        {"mqtt://ann@host/x", file, "from-file", ""},
        {"mqtt://ann@host/x", {}, "from-env", ""},
        {"mqtt://host/x", file, nullptr, "--mqtt-password-file: a password needs a user name"},
        {"mqtt://ann@host/x", shared, nullptr, "--mqtt-password-file: /"},
        {"mqtt://host/x", {}, nullptr, "--mqtt: "},
    };
    for (const Case& c : cases) {
        QString error;
        QString warning;
        const auto broker =
            BrokerFromOptions(c.url, c.passwordFile, QStringLiteral("from-env"), &error, &warning);
        if (!c.password) {
            EXPECT_FALSE(broker) << c.url.toStdString();
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(broker) << c.url.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(broker->password, QString::fromUtf8(c.password)) << c.url.toStdString();
        // Once, for a password written in the URL, naming both other ways and not the password.
        EXPECT_EQ(warning.isEmpty(), !c.url.contains(QStringLiteral("in-url"))) << c.url.toStdString();
        if (!warning.isEmpty()) {
            EXPECT_TRUE(warning.contains(QStringLiteral("--mqtt-password-file")) &&
                        warning.contains(QStringLiteral("THERMO4_MQTT_PASSWORD")) &&
                        !warning.contains(QStringLiteral("in-url")))
                << warning.toStdString();
        }
    }
}

} // namespace
} // namespace thermo4::mqtt
