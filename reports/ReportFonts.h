#pragma once
// The Chinese faces of printed reports.
//
// A PDF tells its readers which character each glyph stands for, and Qt's PDF
// writer finds that character by looking the glyph up in the font's character
// map, taking the lowest code point that reaches it. The Noto CJK faces give
// one glyph to 一 and the Kangxi radical ⼀ (to 食 and ⻝, 胶 and 㬵, ～ and 〜),
// so text copied out of a report would read the look-alikes. The report faces
// are therefore copies of the installed Noto CJK SC faces, made in memory when
// first asked for, whose map leaves every such look-alike out; their glyphs,
// metrics and layout tables are the originals'.

// The copied faces' family names.
inline constexpr char kReportSansFamily[] = "Sotra Sans CJK SC";
inline constexpr char kReportSerifFamily[] = "Sotra Serif CJK SC";

// Registers the copies of the sans (or serif) regular and bold faces with the
// application's fonts, once per run; true when the family can be used. False
// without a GUI application or without the installed face to copy from (the
// report fonts then fall back to the installed face itself).
bool ensureReportCjkFamily(bool serif);

