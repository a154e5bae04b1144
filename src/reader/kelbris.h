// KELBRIS, the talking presentation reader: program flow, the spoken-item queue
// and the slide-show events.
//
// The reader starts speech, obtains the presentation (command line or the
// talking file picker), starts the presentation application through automation
// ("PowerPoint.Application"), runs its slide show and follows its events. Each
// event turns into items of the queue; the main loop presents them one at a time.
//
// An item is a tag of four characters followed by its payload:
//   "SLD:" a new slide (the first item of a slide but for a notice), "TIT:" the slide has a
//   title, "TXT:" one line of a shape's text, "BLD:" one line of a build,
//   "ALT:" one line of a shape's alternative text (bare: a picture described only
//   by its file name), "TAB:" a tab in a text being queued, "ETP:" a build step
//   that revealed nothing to read (heard as a click), "MSG:" a notice of the
//   show (a slide number that names no slide; a looping show back at its
//   first slide, queued just before that slide's "SLD:"), "FIM:" the end of the
//   show.
// The payload of a "TXT:", "BLD:" or "ALT:" line that holds letters of a script
// CP1252 cannot hold (Cyrillic, Greek, Arabic, Hebrew, Japanese...) carries,
// with OUTROSALFABETOS=SIM, the presentation's own text of the line after its
// CP1252 form: "<CP1252>\0<UTF-8>" (see WithOriginalText).
//
// Everything runs on one thread: events arrive while the main loop (or a
// speaking loop) pumps messages, so the handler may clear and refill the queue
// while an item is being presented.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"
#include "automation/variant.h"
#include "comevents/comutils.h"

namespace kelbris {

// ---- How slides are read (section [KELBRIS] of the settings) ------------------------
// Footer, date and slide-number placeholders placed on a slide.
enum class FooterReading {
  kLast,     // RODAPE=FIM: after the slide's other texts
  kSkip,     // RODAPE=NAO: not read
  kInPlace,  // RODAPE=ORDEM: where they stand among the shapes
};
// Texts revealed step by step.
enum class BuildReading {
  kParagraph,  // ETAPAS=PARAGRAFO: what each build step reveals, paragraph by paragraph
  kShape,      // ETAPAS=FORMA: one animated shape's whole text per build step
};
struct ReadingOptions {
  // FORMASVAZIAS=SIM: a shape whose text frame holds nothing but blanks is heard
  // as a bare text item (a click); NAO: it is skipped.
  bool empty_shapes = false;
  FooterReading footers = FooterReading::kLast;
  BuildReading builds = BuildReading::kParagraph;
  // DESCRICOES=FIGURA: a description is introduced by the word "Figura" (when
  // there is no PPALT recording), one that is only a file name is heard as
  // "Figura sem descrição", and a shape whose text frame is empty (a picture
  // fill, a box left empty) is heard by its description; SIMPLES: descriptions
  // of shapes without a text frame, as they are written, and nothing more.
  bool figure_descriptions = true;
  // AVISOS=SIM: the reader says what happened (a damaged file, a conversion, a
  // slide number that names no slide, no visible slide) and shows a missing
  // sound device at start; NAO: none of that.
  bool notices = true;
  // ESPERARLEITURA=SIM: a slide's automatic advance also waits until the reader
  // has read the slide (or the build step) to its end; NAO: it comes at the
  // slide's time, cutting the reading short.
  bool wait_for_reading = true;
  // OUTROSALFABETOS=SIM: a line in a script the built-in voice cannot speak is
  // heard in it by an outside engine that takes Unicode, and as "texto em outro
  // alfabeto" with any other voice; NAO: its CP1252 form (blanks in place of the
  // script), as the CP1252 texts have it.
  bool other_alphabets = true;
  // AVISOANOTACOES=SIM: a slide that has speaker notes is announced by a short
  // cue as it arrives; NAO: nothing tells it.
  bool notes_cue = true;
};
// The options from the settings; a key missing or not understood keeps its default.
ReadingOptions ReadReadingOptions();

// ---- Program-wide state -----------------------------------------------------------
struct ReaderState {
  // The presentation being read: the file system's bytes; empty until chosen.
  std::string PresentationFile;
  // The presentation application; unset until it is started.
  automation::ComPtr<automation::IDispatch> PowerPointApp;
  // Pending items, oldest first.
  std::deque<std::string> ItemQueue;
  // The current slide's animated texts, and the next one to be read. By
  // paragraph: entry k holds the paragraphs build step k + 1 reveals (CR
  // between them; empty when it reveals none). By shape: one entry per animated
  // shape.
  std::vector<std::string> BuildTexts;
  // By paragraph: entry k holds the descriptions of the shapes with an empty
  // text frame that build step k + 1 reveals (DESCRICOES=FIGURA).
  std::vector<std::vector<std::string>> BuildDescriptions;
  std::int32_t BuildIndex = 0;
  // Raised when the show ends; the main loop then presents what is left and stops.
  bool EndOfShow = false;
  // Raised by the first slide of the show.
  bool SlideShown = false;
  // Raised by each slide and build step, lowered when the application has been
  // told that its reading ended (only with ESPERARLEITURA=SIM).
  bool ReadingToReport = false;
  // Read from the settings when the program starts.
  ReadingOptions Options;
  // A key of the reader's own taken with the keys that stopped an item.
  std::int32_t PendingKey = 0;
  // The item saying that the slides are no longer on screen, until it has been
  // presented: the queue's clearings (a new slide, a key, the show's end) keep it.
  std::string ScreenNotice;
};
ReaderState& State();
// Tests: forget everything (releases the application and the event receiver).
void ResetReaderForTests();

// ---- Program flow and the item queue ------------------------------------------------
// The text of an announcement ("PPNOMARQ", "PPDESIST", "PPARQNAO", "PPFIMAPR",
// "PPGRANDE", "PPDANIF", "PPCONV", "PPSEMSLD"); any other name is its own text.
std::string AnnouncementText(std::string_view name);
// Writes the announcement's text (when line_ends >= 0) and line_ends line ends,
// then plays its prompt when the recording exists, else speaks the text.
void Announce(std::string_view name, std::int32_t line_ends);
// The banner, then the file: `argument` (the first command-line argument that is
// not an option) or the file picker. True when PresentationFile names a regular file.
bool ChoosePresentation(std::string_view argument);
// Presents the oldest queued item.
void ProcessNextItem();
// Empties the queue of items but for a screen notice not yet heard.
void ClearItems();
// Waits for armed speech, drops waiting keys and plays 512 samples of silence.
void PlayLeadSilence();
// The main loop: presents every queued item, then sleeps 100 ms pumping
// messages (where the show's events arrive), until the show has ended and its
// last items were presented. Once the queue is empty and speech has stopped, it
// tells the show that the current step's reading has ended.
void PresentUntilEndOfShow();
// The whole run, from speech start-up to the end of the program. A failure to
// start the application or the show is written and spoken and ends with status 1.
[[noreturn]] void RunReader(std::string_view argument);

// ---- Slide-show events and the slide walk -------------------------------------------
// The receiver of the application's events; lives until the program ends.
class TMyEvent {
 public:
  ComUtils::TEventDispatch* sink = nullptr;
  void HandleShowEvent(ComUtils::TEventDispatch& sender, automation::DISPID dispId,
                       const automation::Variant& params);
};

// Creates the application, connects the event receiver, opens PresentationFile
// (announcing "PPGRANDE" when part of it was left out, "PPDANIF" when it is
// damaged) and runs its show ("PPSEMSLD" when it has no visible slide), one
// that waits for reading with ESPERARLEITURA=SIM. Throws automation::AutomationError when any step fails.
void StartPowerPoint();
// Asks the application to quit when it was started, and releases it.
void QuitPowerPoint();
// Appends `text` to the queue line by line with `tag`: one item per non-empty
// paragraph (carriage return), line feeds dropped, a vertical tab as a blank,
// "TAB:" before a line holding a tab; an empty text gives the bare tag. A
// paragraph of nothing but blanks and tabs is left out unless FORMASVAZIAS=SIM. A line
// with its original (see WithOriginalText) keeps it: "<tag><CP1252>\0<UTF-8>".
void QueueTextLines(std::string_view tag, std::string_view text);
// True when a description is nothing but a file name, a path or an address
// ("C:\\fotos\\praia.jpg", "foto (2).png", "https://.../a.gif").
bool DescriptionIsFileName(std::string_view description);
// Queues a shape's description as "ALT:" lines; with DESCRICOES=FIGURA it is one
// item (its lines joined by a blank), and one that is only a file name is the
// bare item, heard as "Figura sem descrição".
void QueueDescription(std::string_view description);
// ---- Other alphabets (OUTROSALFABETOS=SIM) ---------------------------------------------
// A text being queued may carry the presentation's own text: each paragraph
// (between CR) whose original holds a letter, digit or mark of a script CP1252
// cannot hold is "<CP1252>\0<UTF-8>", the other paragraphs their CP1252 form
// alone. A presentation's text holds no NUL (the application drops a file's
// NUL characters), and one would become a blank here; CR, VT, tabs and line
// feeds stand in the UTF-8 where they stand in the CP1252 form, so such texts
// still join and split at CR and their lines queue as before. Accented Latin
// letters CP1252 holds, or fits (ő as ö), are not another script; neither are
// signs, pictographs and blanks CP1252 lacks (they stay blanks as before).
//
// `cp1252` (a TextRange.Text, an AlternativeText) with its `utf8` original (the
// matching UnicodeText); the CP1252 text alone when the two disagree.
std::string WithOriginalText(std::string_view cp1252, std::string_view utf8);
// Such a text without its originals; and in UTF-8, each paragraph its original
// or its CP1252 form converted.
std::string Cp1252Form(std::string_view text);
std::string UnicodeForm(std::string_view text);
// The line (UTF-8) as the built-in voice can say it, in CP1252: the words "texto
// em outro alfabeto" in place of its first run of another script, later runs left
// out. A run goes from a character of another script to the last one before a
// letter or digit CP1252 holds, blanks, punctuation and signs between them
// included ("Москва, Россия é" is heard "texto em outro alfabeto é").
std::string SpokenForm(std::string_view utf8_line);
// Writes and speaks an item's line: one with its original through
// txwin::WriteLineAndSpeakUnicode (the original to an engine that takes
// Unicode, its spoken form to the console and to any other voice).
void WriteLineAndSpeakItem(std::string_view payload);

// ---- Notices (only with AVISOS=SIM) ---------------------------------------------------
// "PPDANIF" when the opened presentation says it is Damaged.
void AnnounceDamage(const automation::Variant& presentation);
// "PPSEMSLD" when the show ended as it started, before any slide.
void AnnounceNoVisibleSlide();
// The application's own events: "PresentationConverting" (the announcement
// "PPCONV" at 0 seconds, then a click a second) and "SlideShowNoSuchSlide" (a
// "MSG:" item at the head of the queue, the line being read cut short). True
// when `name` is one of them.
bool HandleNoticeEvent(const std::string& name, const automation::Variant& params);
// SlideShowDisplayLost: the slides are no longer shown on screen, and why;
// spoken whatever AVISOS says. False for any other event.
bool HandleDisplayLost(const std::string& name, const automation::Variant& params);
// "MSG:Voltando ao primeiro sláide" when a looping show has come back to its
// first slide; called as the slide's items are queued.
void QueueRestartNotice(const automation::Variant& view);
// Tells the show that the current step has been read, once per step, when the
// queue is empty and speech has stopped (ESPERARLEITURA=SIM).
void ReportReadingEnded();
// Writes on the console (and traces) the sound device's start-up problem, if any.
void ShowSoundProblem();

// Nothing a listener would hear: empty, or only blanks (the no-break space
// too) and paragraph ends.
bool BlankText(std::string_view text);
// A text of the walk (a range's Text, a shape's AlternativeText) with its
// originals when other alphabets are read (`unicode_member` gives them). An
// application without that member leaves the text as it is.
std::string WithOriginals(const automation::Variant& object, std::string text, const char* unicode_member,
                          bool other_alphabets);

// Queues the items of the slide the show is on, as State().Options say. Any
// automation error ends the walk; what was queued stays, and footers held back
// for the end are still queued.
void WalkSlide();

// ---- The reader's keys during the show -----------------------------------------------
// Keys that do not move the show but ask the reader something; every one also
// stops speech, as every key does. A, S, R and T only while Braille input is off
// (their letters are Braille dots or come from Braille chords).
enum ShowKey : std::int32_t {
  kNoShowKey = 0,
  kNotesKey,   // A: the current slide's speaker notes
  kWhereKey,   // S: "Sláide 3 de 12", its title, whether it has notes
  kRereadKey,  // R: the current slide again, from its start
  kTitlesKey,  // T: the talking list of the slides' titles
  kHelpKey,    // F1: the list of keys
};
// Takes every key waiting in the console's queue. The reader's key when the last
// of them is one, else kNoShowKey. A 0 with nothing after it (or before another
// 0) is the reader's own stop key, not the lead of an extended key.
ShowKey TakeWaitingKeys();
// One key from the queue: false for the reader's stop key (a 0 alone); else
// `extended` tells whether it came as 0 and `code`.
bool TakeOneKey(bool& extended, std::uint8_t& code);
// What a key asks: the slide's pending items are dropped (its reading does not
// resume) and the answer queued; T runs the list of titles at once. Nothing
// once the show has ended (or before it started); true when it acted.
bool RunShowKey(ShowKey key);
// Keys typed while nothing is being presented: they stop what may still be
// heard, and one of the reader's own keys is answered. True when it was.
bool AnswerIdleKeys();
// The "COM:" cue when the slide the show is on has speaker notes (AVISOANOTACOES=SIM).
void QueueNotesCue(const automation::Variant& slide);
// The same for the slide the show is on; nothing when the show cannot say.
void QueueCurrentNotesCue();
// A slide's speaker notes (the notes page's body placeholder), CP1252 with
// their originals as the walk's texts; empty when it has none or they are blank.
std::string SlideNotes(const automation::Variant& slide);
// A slide's title on one line (paragraphs joined by a blank; another script as
// the built-in voice says it); empty when it has none or it is blank.
std::string SlideTitle(const automation::Variant& slide);
// Queues what the build steps shown so far on the slide revealed (R).
void QueueRevealedBuilds();
// Queues the items of one build step, as its event does; `click_when_empty`:
// a step without text or description is heard as a click.
void QueueBuildStep(std::int32_t index, bool click_when_empty);
// The list of keys: the number of lines, and each line as written and as spoken.
std::int32_t KeyHelpLineCount();
std::string KeyHelpShown(std::int32_t line);
std::string KeyHelpSpoken(std::int32_t line);
// T: a box of the slides (title, or "Sláide N"; hidden ones marked "oculto")
// read as the file picker reads its list. Arrows, Page Up and Down, Home and
// End move; a letter goes to the next title starting with it; Right spells the
// title, Left says the slide's number; Enter goes to the slide, Esc goes back to
// the show. The show's own keys are off while the list is open; a show that
// ends by itself meanwhile closes the list at the next key.
void ShowSlideList();

}  // namespace kelbris
