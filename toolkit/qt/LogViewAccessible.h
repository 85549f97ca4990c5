#pragma once
// The log view for screen readers: Qt's accessibility interface with the
// text interface over the view's lines, and appended lines announced as the
// plain text editor it replaced did.

class LogView;
class QString;

// Once per process; LogView's constructor calls it.
void InstallLogViewAccessibility();
// Tells a listening screen reader that text was added at position.
void AnnounceAppended(LogView& view, int position, const QString& text);
