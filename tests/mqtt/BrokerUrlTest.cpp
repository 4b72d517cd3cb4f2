#include "mqtt/BrokerUrl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace thermo4::mqtt {
namespace {

struct Good {
    const char* text;
    const char* environmentPassword;
    BrokerUrl expected;
};

TEST(BrokerUrl, ReadsEveryPartWithTheDefaults) {
    const Good cases[] = {
        {"mqtt://broker/lab", "", {"broker", 1883, false, "", "", "lab"}},
        {"mqtts://broker.example.org/lab/meter1",
         "",
         {"broker.example.org", 8883, true, "", "", "lab/meter1"}},
        {"MQTT://10.0.0.5:1884/a/b/", "", {"10.0.0.5", 1884, false, "", "", "a/b"}},
        {"mqtts://[::1]:9999/x", "", {"::1", 9999, true, "", "", "x"}},
        {"mqtt://ann:s3cret@host/x", "", {"host", 1883, false, "ann", "s3cret", "x"}},
        // Percent-encoded user, password and topic are decoded.
        {"mqtt://ann%40lab:p%3Aw%2F@host/hall%20B/m%C3%A4",
         "",
         {"host", 1883, false, "ann@lab", "p:w/", "hall B/mä"}},
        // The environment's password serves a URL without one; the URL's wins.
        {"mqtt://ann@host/x", "from-env", {"host", 1883, false, "ann", "from-env", "x"}},
        {"mqtt://ann:in-url@host/x", "from-env", {"host", 1883, false, "ann", "in-url", "x"}},
        {"  mqtt://host/x  ", "", {"host", 1883, false, "", "", "x"}},
    };
    for (const Good& c : cases) {
        QString error;
        const auto broker =
            BrokerUrl::parse(QString::fromUtf8(c.text), QString::fromUtf8(c.environmentPassword), &error);
        ASSERT_TRUE(broker) << c.text << ": " << error.toStdString();
        EXPECT_EQ(broker->host, c.expected.host) << c.text;
        EXPECT_EQ(broker->port, c.expected.port) << c.text;
        EXPECT_EQ(broker->tls, c.expected.tls) << c.text;
        EXPECT_EQ(broker->user, c.expected.user) << c.text;
        EXPECT_EQ(broker->password, c.expected.password) << c.text;
        EXPECT_EQ(broker->baseTopic, c.expected.baseTopic) << c.text;
    }
}

TEST(BrokerUrl, RefusesWhatCannotBeUsedAndSaysWhy) {
    struct Bad {
        const char* text;
        const char* environmentPassword;
        const char* reasonPart;
    };
    const Bad cases[] = {
        {"http://host/x", "", "mqtt://"},
        {"host/x", "", "mqtt://"},
        {"", "", "no broker URL"},
        {"mqtt:///x", "", "no broker host"},
        {"mqtt://host", "", "no base topic"},
        {"mqtt://host/", "", "no base topic"},
        {"mqtt://host:0/x", "", "out of range"},
        {"mqtt://host:65536/x", "", "not a valid URL"},
        {"mqtt://host:port/x", "", "not a valid URL"},
        {"mqtt://host/lab/+", "", "wildcards"},
        {"mqtt://host/lab/%23", "", "wildcards"},
        {"mqtt://host/lab#x", "", "wildcards"},
        {"mqtt://host/lab?qos=2", "", "?query"},
        // A NUL ends a topic on the wire; the message shows it as typed, never as the byte.
        {"mqtt://h/b%00x", "", "the base topic \"b%00x\" may not contain control characters"},
        {"mqtt://h/b%1Bx", "", "the base topic \"b%1Bx\" may not contain control characters"},
        {"mqtt://h/b\x1B[2Jx", "", "\"mqtt://h/b%1B[2Jx\" is not a valid URL"},
        {"mqtt://:pw@host/x", "", "needs a user name"},
        {"mqtt://host/x", "from-env", "THERMO4_MQTT_PASSWORD"},
    };
    for (const Bad& c : cases) {
        QString error;
        EXPECT_FALSE(
            BrokerUrl::parse(QString::fromUtf8(c.text), QString::fromUtf8(c.environmentPassword), &error))
            << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reasonPart))) << c.text << ": " << error.toStdString();
        EXPECT_FALSE(std::any_of(error.begin(), error.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
            << c.text << ": " << error.toStdString();
    }
}

TEST(BrokerUrl, MessagesNeverShowThePassword) {
    for (const char* text : {"mqtt://ann:hunter2@host:99999/x", "mqtt://ann:hunter2@host/",
                             "ftp://ann:hunter2@host/x", "mqtt://ann:hunter2@host/a/#"}) {
        QString error;
        EXPECT_FALSE(BrokerUrl::parse(QString::fromUtf8(text), {}, &error));
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_FALSE(error.contains(QLatin1String("hunter2"))) << error.toStdString();
    }
    const auto broker = BrokerUrl::parse(QStringLiteral("mqtts://ann:hunter2@host:8884/lab/m1"), {}, nullptr);
    ASSERT_TRUE(broker);
    EXPECT_EQ(broker->displayName(), QStringLiteral("mqtts://ann@host:8884/lab/m1"));
    EXPECT_EQ(broker->topic(QStringLiteral("live")), QStringLiteral("lab/m1/live"));
}

} // namespace
} // namespace thermo4::mqtt
