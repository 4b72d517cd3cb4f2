#include "MqttTestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

#include <gtest/gtest.h>

namespace thermo4::mqtt {
namespace {

using test::kDeadline;
using test::Received;
using test::TestBroker;
using test::TestSubscriber;

constexpr int kDeadlineMs = static_cast<int>(kDeadline.count());

/// The virtual meter with pinned readings: 25.3 °C, over range, no reading, 19.0 °C.
constexpr char kHeldScenario[] =
    R"({"probes": ["ok", "OL", "----", "ok"], "fixed_celsius": [25.3, null, null, 19.0]})";
constexpr char kHeldCsv[] = ",25.3,OL,----,19.0";

/// thermo4-cli with its output kept apart.
struct Cli {
    QProcess process;

    /// Runs with this process's environment, less any broker password, plus extra.
    explicit Cli(const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("THERMO4_MQTT_PASSWORD"));
        env.insert(extra);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(THERMO4_CLI), args);
    }
    ~Cli() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    /// Waits for a normal end; the exit code, or -1 after a crash or time-out.
    int finish() {
        if (!process.waitForFinished(kDeadlineMs) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process.exitCode();
    }
    QString out() { return QString::fromUtf8(process.readAllStandardOutput()); }
    QString err() { return QString::fromUtf8(process.readAllStandardError()); }
};

class CliPublish : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(m_dir.filePath(QStringLiteral("held.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kHeldScenario);
        m_scenario = QStringLiteral("--simulate=") + file.fileName();
    }
    bool haveBroker() const { return !TestBroker::program().isEmpty(); }
    /// A broker that lets in only user "meter" with the password "s3cret word", and a
    /// subscriber of it to hall/#.
    void startBrokerWithUser() {
        const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
        QProcess passwd;
        passwd.start(QStringLiteral("mosquitto_passwd"), {"-b", "-c", passwords, "meter", "s3cret word"});
        ASSERT_TRUE(passwd.waitForFinished(kDeadlineMs) && passwd.exitCode() == 0)
            << passwd.readAll().toStdString();
        m_broker = std::make_unique<TestBroker>(
            QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords));
        ASSERT_TRUE(m_broker->start()) << m_broker->log().toStdString();
        m_subscriber =
            std::make_unique<TestSubscriber>(m_broker->port(), QStringLiteral("hall/#"),
                                             QStringLiteral("meter"), QStringLiteral("s3cret word"));
        ASSERT_TRUE(m_subscriber->connect());
    }

    QTemporaryDir m_dir;
    QString m_scenario;
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<TestSubscriber> m_subscriber;
};

TEST_F(CliPublish, KilledPublisherLeavesItsWillAndThePasswordCameFromTheEnvironment) {
    if (!haveBroker()) {
        GTEST_SKIP() << "the mosquitto broker is not installed (scripts/setup.sh installs it)";
    }
    ASSERT_NO_FATAL_FAILURE(startBrokerWithUser());
    TestBroker& broker = *m_broker;
    TestSubscriber& subscriber = *m_subscriber;

    QProcessEnvironment env;
    env.insert(QStringLiteral("THERMO4_MQTT_PASSWORD"), QStringLiteral("s3cret word"));
    Cli cli({"live", m_scenario, "--mqtt",
             QStringLiteral("mqtt://meter@127.0.0.1:%1/hall/m7").arg(broker.port())},
            env);
    const auto live = subscriber.waitFor(QStringLiteral("hall/m7/live"));
    ASSERT_TRUE(live) << cli.err().toStdString();
    const QJsonObject reading = QJsonDocument::fromJson(live->first.payload).object();
    EXPECT_EQ(reading.value("link").toString(), "simulated");
    EXPECT_TRUE(reading.value("serial").isString()) << "the message names the meter it comes from";
    EXPECT_EQ(reading.value("T4").toDouble(), 19.0);
    ASSERT_TRUE(subscriber.waitFor(QStringLiteral("hall/m7/status"),
                                   [](const Received& m) { return m.payload == "online"; }));

    cli.process.kill(); // SIGKILL: no chance to say goodbye
    cli.process.waitForFinished(kDeadlineMs);
    const auto will = subscriber.waitFor(
        QStringLiteral("hall/m7/status"), [](const Received& m) { return m.payload == "offline"; },
        live->second);
    EXPECT_TRUE(will) << "the broker sends the last will";
    const QString err = cli.err();
    EXPECT_TRUE(err.contains("connected to mqtt://meter@127.0.0.1")) << err.toStdString();
    EXPECT_FALSE(err.contains("s3cret")) << err.toStdString();
}

TEST_F(CliPublish, APasswordFileLogsInAndAPasswordInTheUrlIsWarnedAboutOnce) {
    if (!haveBroker()) {
        GTEST_SKIP() << "the mosquitto broker is not installed (scripts/setup.sh installs it)";
    }
    ASSERT_NO_FATAL_FAILURE(startBrokerWithUser());
    TestBroker& broker = *m_broker;
    TestSubscriber& subscriber = *m_subscriber;
    QFile file(m_dir.filePath(QStringLiteral("password")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("s3cret word\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    struct Case {
        QString topic;
        QStringList options;
        bool warned;
    };
    const Case cases[] = {
        {"hall/file",
         {"--mqtt", QStringLiteral("mqtt://meter@127.0.0.1:%1/hall/file").arg(broker.port()),
          "--mqtt-password-file", file.fileName()},
         false},
        {"hall/url",
         {"--mqtt", QStringLiteral("mqtt://meter:s3cret%20word@127.0.0.1:%1/hall/url").arg(broker.port())},
         true},
    };
    for (const Case& c : cases) {
        Cli cli(QStringList{"live", m_scenario} + c.options);
        EXPECT_TRUE(subscriber.waitFor(c.topic + QStringLiteral("/live"))) << cli.err().toStdString();
        cli.process.kill();
        cli.process.waitForFinished(kDeadlineMs);
        const QString err = cli.err();
        EXPECT_EQ(err.count(QStringLiteral("visible to every user")), c.warned ? 1 : 0) << err.toStdString();
        EXPECT_EQ(err.contains(QStringLiteral("--mqtt-password-file FILE")), c.warned) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("s3cret"))) << err.toStdString();
    }
    // Readable by others: refused before anything starts.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    Cli shared({"live", m_scenario, "--mqtt",
                QStringLiteral("mqtt://meter@127.0.0.1:%1/hall/x").arg(broker.port()), "--mqtt-password-file",
                file.fileName()});
    EXPECT_EQ(shared.finish(), 2);
    EXPECT_EQ(shared.err(), QStringLiteral("thermo4-cli: --mqtt-password-file: %1 may be read by other users "
                                           "(mode 0640): make it private with chmod 600\n")
                                .arg(file.fileName()));
    EXPECT_EQ(shared.out(), "");
}

TEST_F(CliPublish, ABrokerThatNeverExistedCostsOneLineAndNoReading) {
    const int port = test::FreePort();
    Cli cli({"live", m_scenario, "--samples", "3", "--mqtt",
             QStringLiteral("mqtt://127.0.0.1:%1/none").arg(port)});
    ASSERT_EQ(cli.finish(), 0) << cli.err().toStdString();
    const QStringList lines = cli.out().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(lines[i].endsWith(kHeldCsv)) << lines[i].toStdString();
    }
    const QStringList errors = cli.err().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 1) << cli.err().toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("thermo4-cli: MQTT: no connection to mqtt://127.0.0.1:%1/none "
                                        "(Connection refused); readings are dropped until it is back")
                             .arg(port));
}

TEST_F(CliPublish, ABadUrlIsRefusedBeforeAnythingStarts) {
    struct Case {
        QString url;
        const char* reason;
    };
    const Case cases[] = {
        {"http://127.0.0.1/x", "mqtt://"},
        {"mqtt://127.0.0.1", "no base topic"},
        {"mqtt://127.0.0.1/lab/#", "wildcards"},
        {"mqtt://ann:hunter2@127.0.0.1:70000/x", "not a valid URL"},
    };
    for (const Case& c : cases) {
        Cli cli({"live", m_scenario, "--samples", "1", "--mqtt", c.url});
        EXPECT_EQ(cli.finish(), 2) << c.url.toStdString();
        const QString err = cli.err();
        EXPECT_TRUE(err.startsWith("thermo4-cli: --mqtt: ")) << err.toStdString();
        EXPECT_TRUE(err.contains(c.reason)) << err.toStdString();
        EXPECT_FALSE(err.contains("hunter2")) << err.toStdString();
        EXPECT_EQ(cli.out(), "") << "no reading was taken";
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("THERMO4_MQTT_PASSWORD"), QStringLiteral("pw"));
    Cli noUser({"live", m_scenario, "--mqtt", "mqtt://127.0.0.1/x"}, env);
    EXPECT_EQ(noUser.finish(), 2);
    EXPECT_TRUE(noUser.err().contains("THERMO4_MQTT_PASSWORD"));

    Cli help({"live", "--help"});
    EXPECT_EQ(help.finish(), 0);
    const QString text = help.out().simplified();
    EXPECT_TRUE(text.contains("--mqtt <URL>")) << text.toStdString();
    EXPECT_TRUE(text.contains("THERMO4_MQTT_PASSWORD")) << text.toStdString();
    EXPECT_TRUE(text.contains("--mqtt-password-file <FILE>")) << text.toStdString();
}

TEST_F(CliPublish, AClosedOutputPipeStillEndsTheCommand) {
    // The MQTT library must not leave SIGPIPE ignored for the whole program.
    QProcess head;
    QProcess source;
    source.setStandardOutputProcess(&head);
    head.start(QStringLiteral("head"), {"-n", "2"});
    source.start(
        QStringLiteral(THERMO4_CLI),
        {"live", m_scenario, "--mqtt", QStringLiteral("mqtt://127.0.0.1:%1/x").arg(test::FreePort())});
    ASSERT_TRUE(head.waitForFinished(kDeadlineMs));
    const bool ended = source.waitForFinished(kDeadlineMs);
    if (!ended) {
        source.kill();
        source.waitForFinished();
    }
    EXPECT_TRUE(ended) << "thermo4-cli kept running after its reader went away";
    EXPECT_EQ(head.readAllStandardOutput().count('\n'), 2);
}

} // namespace
} // namespace thermo4::mqtt
