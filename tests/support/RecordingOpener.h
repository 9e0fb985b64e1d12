#pragma once
// An opener for window tests: records what the program asks to open and
// answers `answer`, in place of the desktop's opener while it lives.
#include <QStringList>

#include "platform/Opener.h"

class RecordingOpener final : public Opener {
public:
    RecordingOpener() : previous_(setOpener(this)) {}
    ~RecordingOpener() override { setOpener(previous_); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    bool open(const QString& target) override {
        opened << target;
        return answer;
    }
    QStringList opened;
    bool answer = true;

private:
    Opener* previous_;
};
