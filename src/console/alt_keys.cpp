// Alternative keys: rewrites Alt+letter stand-ins into the design's key events.
#include "console/alt_keys.h"

namespace alt_keys {

using console::InputEvent;
using console::InputKind;

const AltKey* Find(const InputEvent& in) noexcept {
  if (in.kind != InputKind::KeyDown && in.kind != InputKind::KeyUp) return nullptr;
  // The mask keeps just the Alt and Ctrl bits, so Alt+Shift+R still matches while Ctrl+Alt+R fails
  // here and Map passes it on unchanged.
  if ((in.mods & (console::ModAlt | console::ModCtrl)) != console::ModAlt) return nullptr;
  for (const AltKey& k : kTable)
    if (in.vk == static_cast<unsigned char>(k.letter)) return &k;
  return nullptr;
}

bool Map(const InputEvent& in, term_input::Sink& out) {
  const AltKey* k = Find(in);
  if (!k) {
    out.Event(in);
    return false;
  }
  out.Event(InputEvent::Key(in.kind, k->vk, k->mods));
  // The release brings no Char: pressing Alt+E sends Ctrl+Enter and then character 13, letting go
  // sends the KeyUp alone.
  if (in.kind == InputKind::KeyDown && k->ch) out.Event(InputEvent::Character(k->ch, k->mods));
  return true;
}

}  // namespace alt_keys
