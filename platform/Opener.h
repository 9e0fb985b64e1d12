#pragma once
// Opening a document, folder or web link with the desktop's default program.
// Tests install a recording Opener instead of starting programs.
#include <QString>

class Opener {
public:
    virtual ~Opener();
    // A path or a URL; returns whether the desktop accepted it.
    virtual bool open(const QString& target) = 0;
};

Opener& opener();
Opener* setOpener(Opener* o);
