// The packet-engine simulator as another process on the test's private session bus:
// started with options, fed commands, its log read line by line.
#pragma once

#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "tests/platform_qt/qt_test_env.h"

namespace qim::test {

class SimProcess {
  public:
    explicit SimProcess(const QStringList& options = {}) {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { Read(); });
        process_.setProgram(QIM_ENGINE_SIM);
        process_.setArguments(options);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~SimProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();  // the simulator ends with its input
            if (!process_.waitForFinished(5000)) process_.kill();
            process_.waitForFinished();
        }
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool WaitReady() {
        return WaitFor([this] { return Seen("READY "); });
    }

    void Command(const std::string& line) {
        process_.write((line + "\n").c_str());
        process_.waitForBytesWritten(5000);
    }
    // Sends the commands, then waits until the simulator has done them all.
    bool Do(const std::vector<std::string>& commands) {
        static int marker = 0;
        const std::string mark = "done" + std::to_string(++marker);
        for (const std::string& command : commands) Command(command);
        Command("echo " + mark);
        return WaitLine("ECHO " + mark);
    }
    // True once a log line begins with `prefix`.
    bool Seen(const std::string& prefix) const {
        for (const std::string& line : lines_) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    bool WaitLine(const std::string& prefix) {
        return WaitFor([&] { return Seen(prefix); });
    }
    bool Finished() const { return process_.state() == QProcess::NotRunning; }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    void Read() {
        while (process_.canReadLine()) {
            std::string line = process_.readLine().toStdString();
            if (!line.empty() && line.back() == '\n') line.pop_back();
            lines_.push_back(line);
        }
    }

    QProcess process_;
    std::vector<std::string> lines_;
};

}  // namespace qim::test
