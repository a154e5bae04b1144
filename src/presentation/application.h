// Our presentation application, served through the automation layer as
// "PowerPoint.Application": the object model a reader walks and the events of
// its slide show.
//
// Object model (member names are matched without regard to letter case; "get"
// a property, "put" a property write, "method" a call; truth values are
// answered as PowerPoint's -1 / 0):
//   Application: Visible (get, put), Presentations, ActivePresentation, Quit.
//   Presentations: Open(FileName[, ReadOnly, Untitled, WithWindow]) -> Presentation
//     (fires PresentationOpen), Item(index or name), Count.
//   Presentation: SlideShowSettings, SlideShowWindow (an error when its show is not
//     running), Slides, FullName, Name, Path, Close (fires PresentationClose),
//     Truncated (get: -1 when part of the file was left out for being too large),
//     Damaged (get: -1 when the file was damaged and read only as far as it could be).
//   SlideShowSettings: Run -> SlideShowWindow, LoopUntilStopped (get, put),
//     AdvanceMode (get, put: 1 manual, 2 slide timings), WaitForReading (get, put:
//     -1 makes each automatic advance also wait until the reader calls the
//     view's ReadingEnded for the step it leaves; 0 by default).
//   SlideShowWindow: View, Presentation.
//   View (of a running show; an error after its end): Slide, CurrentShowPosition,
//     GetClickIndex, GetClickCount, Next, Previous, First, Last, GotoSlide(index),
//     Exit, ReadingEnded (the reader has finished reading the current step: an
//     automatic advance held for it runs), Restarted (get: -1 when a looping show
//     came to the current slide by starting again after its last one),
//     AcceleratorsEnabled (get, put: -1 while the show takes its keys, as from
//     its start; 0 lets every key go on to the console, for a reader's own list).
//   Slides: Count, Item(index).
//   Slide: Shapes, SlideIndex, SlideNumber, NotesPage, SlideShowTransition.
//   SlideShowTransition: Hidden, AdvanceOnTime, AdvanceOnClick, AdvanceTime (s).
//   NotesPage: Shapes (a slide image placeholder, then the notes body placeholder).
//   Shapes: Count, Item(index), HasTitle, Title, Placeholders.
//   Shape: Name, Id, Type (Office's shape type numbers), HasTextFrame, TextFrame
//     (an error without one), AlternativeText, HasTable, AnimationSettings,
//     PlaceholderFormat (an error for a shape whose Type is not 14, placeholder),
//     UnicodeAlternativeText (get: AlternativeText as the file has it, UTF-8).
//   PlaceholderFormat: Type (PowerPoint's numbers: 1 title, 2 body, 3 centred
//     title, 4 subtitle, 7 object, 8 chart, 10 media, 11 diagram, 12 table,
//     13 slide number, 14 header, 15 footer, 16 date, 18 picture, -2 any other).
//   TextFrame: HasText, TextRange. TextRange: Text, Length, Paragraphs(Start[,
//     Length]) -> TextRange, AnimationStep (get: the click step of the show at
//     which the range's first paragraph appears; 0 when it is visible as the slide
//     appears, 1 for the first click: the same steps the show's
//     SlideShowNextBuild events count), UnicodeText (get: Text as the file has
//     it, UTF-8, with other alphabets and signs CP1252 lacks; its CR, VT and tabs
//     stand where Text has them, so its paragraphs are Text's).
//   AnimationSettings: Animate, TextLevelEffect, AnimationOrder.
// Every shape kind answers HasTextFrame, AlternativeText and its animation
// settings without an error. A slide's Shapes list the title placeholder first,
// then the other shapes in document order with groups walked into (see
// presentation.h). Texts are CP1252, but for the two Unicode members (invalid
// UTF-8 in the file is U+FFFD there).
//
// Events (the default source interface of the application's coclass), each with
// one argument, a dispatch reference: PresentationOpen(Presentation),
// SlideShowBegin(SlideShowWindow), SlideShowNextBuild(SlideShowWindow),
// SlideShowNextSlide(SlideShowWindow), SlideShowEnd(Presentation),
// PresentationClose(Presentation). The show's event behaviour is slide_show.h's.
// Two more, each with one integer argument, that PowerPoint does not have:
// PresentationConverting(seconds), fired inside Open while LibreOffice converts a
// legacy file (0 when it starts, then once a second), and
// SlideShowNoSuchSlide(number), fired when the slide number typed with Enter
// during the show names no slide; and SlideShowDisplayLost(reason), fired by the
// application shown on screen by LibreOffice (below) when it cannot show the
// deck, or stops showing it, while the reading goes on.
//
// Errors: a failed open is an automation error whose message is the short
// Portuguese reason (presentation.h); other failures are automation errors of
// the member called.
#pragma once

#include <cstdint>
#include <string>

#include "automation/automation.h"

namespace presentation {

inline constexpr const char* kApplicationProgId = "PowerPoint.Application";

// Event dispatch identifiers.
inline constexpr automation::DISPID kEventPresentationOpen = 2001;
inline constexpr automation::DISPID kEventSlideShowBegin = 2002;
inline constexpr automation::DISPID kEventSlideShowNextBuild = 2003;
inline constexpr automation::DISPID kEventSlideShowNextSlide = 2004;
inline constexpr automation::DISPID kEventSlideShowEnd = 2005;
inline constexpr automation::DISPID kEventPresentationClose = 2006;
inline constexpr automation::DISPID kEventPresentationConverting = 2007;
inline constexpr automation::DISPID kEventSlideShowNoSuchSlide = 2008;
inline constexpr automation::DISPID kEventSlideShowDisplayLost = 2009;

// The reasons SlideShowDisplayLost gives.
inline constexpr std::int32_t kDisplayNone = 1;        // no graphical display to show on
inline constexpr std::int32_t kDisplayMissing = 2;     // LibreOffice (or its Python bridge) is not installed
inline constexpr std::int32_t kDisplayNotStarted = 3;  // LibreOffice did not start, open or show in time
inline constexpr std::int32_t kDisplayDied = 4;        // LibreOffice ended or stopped answering during the show

// Registers the application under its programmatic identifier, so that
// CreateOleObject("PowerPoint.Application") makes one. Called at start-up.
void RegisterPresentationApplication();
void UnregisterPresentationApplication();

// A new application object, without the class registry.
automation::ComPtr<automation::IDispatch> CreatePresentationApplication();

// The same application, shown on screen by LibreOffice Impress for an audience:
// every member and event is the application's above (so the reader reads the
// same), and each move of its show (a key, a timing, a call) is mirrored, before
// its event reaches the sinks, on a full-screen slide show that LibreOffice draws.
// A click on that show's window moves our show as a key would, between commands.
// Without a display, without LibreOffice, when it does not start in time or dies,
// SlideShowDisplayLost says why and the show goes on, unseen, where it stands.
// Ending the show closes LibreOffice; nothing of it is left running.
struct OfficeShowOptions {
  // The screen for the show: 0 lets LibreOffice choose (the external screen,
  // a projector, when there is one); n the n-th screen.
  int monitor = 0;
  // The bridge, a Python program run by `python` (where Debian's python3-uno
  // is); empty: kelbris/kelbris-office-bridge.py in the data root.
  std::string bridge;
  std::string python = "/usr/bin/python3";
  int start_timeout_ms = 20000;   // LibreOffice up, and the show started
  int open_timeout_ms = 60000;    // the deck loaded
  int answer_timeout_ms = 5000;   // each move of the show
};
automation::ComPtr<automation::IDispatch> CreateOfficeApplication(const OfficeShowOptions& options);
// Registers it under the programmatic identifier, in place of the other.
void RegisterOfficeApplication(const OfficeShowOptions& options);

}  // namespace presentation
