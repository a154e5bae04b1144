"""KELBRIS's bridge to LibreOffice Impress: shows a deck's slide show on screen.

Started by KELBRIS with pipes on its standard input and output, it speaks JSON
lines: one request, one answer, strictly in turn; events (moves the show made by
itself, its end, LibreOffice's death) are written between answers as lines with
an "event" member. The bridge starts its own soffice (a real window, a private
profile in a temporary folder, a private pipe connection), so it never touches
a LibreOffice the user has open, and takes everything it started with it when
its standard input ends, however KELBRIS ended.

Requests ({"cmd": NAME, ...}) and their answers ({"ok": true, ...} or
{"ok": false, "error": TEXT}):
  start {timeout}          soffice up and connected; "reason": "missing" in a
                           failed answer when LibreOffice or its UNO is absent,
                           "screen" when the display does not answer
  open {file_hex, texts}   loads the deck (its name as hexadecimal bytes);
                           answers "slides": [{hidden, clicks, change,
                           duration}] as LibreOffice reads them, with "title"
                           and "texts" when asked
  show {monitor}           starts the show full screen on that display number
  goto {slide, step}       shows that slide (1-based, as the file counts them)
                           with that many click steps played
  position                 "slide" and "step" where the show stands
  end                      ends the show; answered once it is over (10 s at
                           most), so that a show started next is not ignored
  quit                     ends the show, closes LibreOffice, leaves
Events: {"event":"moved","slide":N,"build":bool} (a click on the show window
moved it), {"event":"ended"} (the show ended by itself), {"event":"died"}.
"""
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

MAX_LINE = 1 << 20

out_lock = threading.Lock()
state = {
    "office": None, "profile": None, "desktop": None, "doc": None, "presentation": None,
    "controller": None, "hidden": [], "clicks": [], "step": 0, "commanding": 0,
    "listener": None, "ending": False, "focus": None, "shown": None,
}
state_lock = threading.RLock()


def write(obj):
    line = json.dumps(obj, ensure_ascii=True)
    with out_lock:
        try:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()
        except (BrokenPipeError, ValueError):
            leave(0)  # KELBRIS is gone


def event(name, **args):
    args["event"] = name
    write(args)


def cleanup():
    """Ends soffice and removes the private profile."""
    office = state["office"]
    if office is not None and office.poll() is None:
        office.terminate()
        try:
            office.wait(2)
        except subprocess.TimeoutExpired:
            office.kill()
            try:
                office.wait(2)
            except subprocess.TimeoutExpired:
                pass
    if state["profile"]:
        shutil.rmtree(state["profile"], ignore_errors=True)
        state["profile"] = None
    if state.get("pipe"):
        try:
            os.unlink(state["pipe"])
        except OSError:
            pass


def leave(code=0):
    """Ends the bridge from any thread, whatever fails on the way."""
    try:
        cleanup()
        sys.stdout.flush()
    except Exception:
        pass
    finally:
        # soffice.bin and anything else still in the group (the bridge leads it).
        try:
            if os.getpgid(0) == os.getpid():
                os.killpg(0, signal.SIGKILL)
        finally:
            os._exit(code)


# ---------------------------------------------------------------- soffice
def connect(name):
    import uno
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % name)
    return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)


def active_window():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        return None
    try:
        return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, timeout=2,
                              text=True).stdout.strip() or None
    except Exception:
        return None


def give_focus_back():
    """The presenter's keys go to KELBRIS's console, not to the show's window."""
    window = state["focus"]
    if window is None:
        return
    try:
        subprocess.run(["xdotool", "windowactivate", window], capture_output=True, timeout=2)
    except Exception:
        pass


class Missing(Exception):
    """LibreOffice, or its Python UNO, is not installed."""


class NoScreen(Exception):
    """The display the show would go to does not answer."""


def display_answers():
    """Whether the X display in DISPLAY accepts a connection. Without one
    LibreOffice does not fail: it falls back to drawing nowhere, opens decks
    and never starts a show, so the display is tried first. A Wayland session
    is taken as it is."""
    if os.environ.get("WAYLAND_DISPLAY"):
        return True
    host, _, rest = os.environ.get("DISPLAY", "").rpartition(":")
    number = rest.split(".")[0]
    if not number.isdigit():
        return False
    if host in ("", "unix") or host.endswith("/unix"):
        # The abstract socket first (what Xvfb and Xorg listen on by default).
        for address in ("\0/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number):
            try:
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                    s.settimeout(2)
                    s.connect(address)
                return True
            except OSError:
                pass
        return False
    try:
        socket.create_connection((host, 6000 + int(number)), timeout=2).close()
        return True
    except (OSError, ValueError):
        return False


def cmd_start(req):
    office = shutil.which(req.get("office") or "soffice")
    if office is None:
        raise Missing("soffice not found")
    try:
        import uno  # noqa: F401
    except ImportError as e:
        raise Missing(str(e))
    if not display_answers():
        raise NoScreen("a tela %r não responde" % os.environ.get("DISPLAY", ""))
    state["focus"] = active_window()
    # The folder KELBRIS made for us (it removes it whatever becomes of us), or one of our own.
    scratch = sys.argv[1] if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]) else None
    state["profile"] = scratch or tempfile.mkdtemp(prefix="kelbris-show-")
    # A private pipe: its name is the folder's, unique (KELBRIS removes the
    # socket LibreOffice leaves for it in /tmp when it is killed).
    pipe = os.path.basename(state["profile"])
    # LibreOffice makes its pipes in /tmp, whatever TMPDIR says.
    state["pipe"] = "/tmp/OSL_PIPE_%d_%s" % (os.getuid(), pipe)
    profile_url = uno.systemPathToFileUrl(os.path.join(state["profile"], "profile"))
    # soffice stays in the bridge's process group, which KELBRIS kills on every
    # way out; the bridge ends it itself when KELBRIS's pipe closes.
    state["office"] = subprocess.Popen(
        [office, "--norestore", "--nologo", "--nodefault", "--nolockcheck", "--nofirststartwizard",
         "-env:UserInstallation=" + profile_url, "--accept=pipe,name=%s;urp;" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + float(req.get("timeout", 20))
    while True:
        if state["office"].poll() is not None:
            raise RuntimeError("o LibreOffice terminou ao iniciar")
        try:
            state["desktop"] = connect(pipe)
            break
        except Exception:
            if time.monotonic() > deadline:
                raise RuntimeError("o LibreOffice não iniciou a tempo")
            time.sleep(0.25)
    return {}


def prop(obj, name, default=None):
    try:
        return obj.getPropertyValue(name)
    except Exception:
        return default


def main_sequence(page):
    try:
        root = page.getAnimationNode()
    except Exception:
        return None
    if root is None or not hasattr(root, "createEnumeration"):
        return None
    children = root.createEnumeration()
    while children.hasMoreElements():
        node = children.nextElement()
        data = {nv.Name: nv.Value for nv in (node.UserData or ())}
        if data.get("node-type") == 4:  # the main sequence
            return node
    return None


def click_steps(page):
    """The click steps of a slide's main sequence, as LibreOffice plays them: each
    group that waits for a click (the first group may run by itself)."""
    sequence = main_sequence(page)
    if sequence is None:
        return 0
    count = 0
    groups = sequence.createEnumeration()
    while groups.hasMoreElements():
        group = groups.nextElement()
        begin = group.Begin
        if not isinstance(begin, (int, float)):
            count += 1  # indefinite: waits for the next click
    return count


def texts_of(page):
    title, texts = None, []
    for i in range(page.getCount()):
        shape = page.getByIndex(i)
        kind = shape.getShapeType()
        if not hasattr(shape, "getString"):
            continue
        text = shape.getString().replace("\r\n", "\r").replace("\n", "\r")
        if kind.endswith("TitleTextShape") and title is None:
            title = text
        else:
            texts.append(text)
    return title, texts


def cmd_open(req):
    import uno
    from com.sun.star.beans import PropertyValue

    def pv(name, value):
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p
    name = os.fsdecode(bytes.fromhex(req["file_hex"])) if "file_hex" in req else req["file"]
    url = uno.systemPathToFileUrl(os.path.abspath(name))
    doc = state["desktop"].loadComponentFromURL(
        url, "_blank", 0, (pv("Hidden", bool(req.get("hidden", False))), pv("ReadOnly", True),
                           pv("MacroExecutionMode", 0)))
    if doc is None or not hasattr(doc, "getDrawPages"):
        raise RuntimeError("o LibreOffice não abriu a apresentação")
    state["doc"] = doc
    pages = doc.getDrawPages()
    slides = []
    state["hidden"], state["clicks"] = [], []
    for i in range(pages.getCount()):
        page = pages.getByIndex(i)
        hidden = not prop(page, "Visible", True)
        clicks = click_steps(page)
        slide = {"hidden": hidden, "clicks": clicks, "change": prop(page, "Change", 0),
                 "duration": prop(page, "Duration", 0)}
        if req.get("texts"):
            slide["title"], slide["texts"] = texts_of(page)
        slides.append(slide)
        state["hidden"].append(hidden)
        state["clicks"].append(clicks)
        # KELBRIS times the slides (it waits for its reading): the show here
        # moves only when told, or by a click on its window.
        try:
            page.setPropertyValue("Change", 0)
        except Exception:
            pass
    return {"slides": slides}


def show_index(slide):
    """The show's index (0-based, hidden slides left out) of a slide (1-based)."""
    if slide < 1 or slide > len(state["hidden"]) or state["hidden"][slide - 1]:
        return None
    return sum(1 for h in state["hidden"][:slide - 1] if not h)


def file_slide(index):
    visible = [i + 1 for i, h in enumerate(state["hidden"]) if not h]
    return visible[index] if 0 <= index < len(visible) else 0


class Listener:
    pass


def make_listener():
    import unohelper
    from com.sun.star.presentation import XSlideShowListener

    class ShowListener(unohelper.Base, XSlideShowListener):
        def paused(self):
            pass

        def resumed(self):
            pass

        def slideTransitionStarted(self):
            with state_lock:
                commanded = state["commanding"] > 0
                state["step"] = 0
                controller = state["controller"]
            if commanded or controller is None:
                return
            index = controller.getCurrentSlideIndex()
            with state_lock:
                if state["shown"] == index:
                    return
                state["shown"] = index
            event("moved", slide=file_slide(index), build=False)

        def slideTransitionEnded(self):
            pass

        def slideAnimationsEnded(self):
            pass

        def slideEnded(self, reverse):
            pass

        def hyperLinkClicked(self, link):
            pass

        def beginEvent(self, node):
            # A click group of the main sequence begins: one step further.
            try:
                parent = node.getParent()
                data = {nv.Name: nv.Value for nv in (parent.UserData or ())}
            except Exception:
                return
            if data.get("node-type") != 4 or isinstance(node.Begin, (int, float)):
                return
            with state_lock:
                commanded = state["commanding"] > 0
                if not commanded:
                    state["step"] += 1
                controller = state["controller"]
            if not commanded and controller is not None:
                event("moved", slide=file_slide(controller.getCurrentSlideIndex()), build=True)

        def endEvent(self, node):
            pass

        def repeat(self, node, count):
            pass

        def disposing(self, source):
            pass

    return ShowListener()


def running(presentation):
    try:
        return bool(presentation.isRunning()) or presentation.getController() is not None
    except Exception:
        return False


def wait_show_gone(presentation, seconds=10):
    """Waits (bounded) until a show that was asked to end is over."""
    if presentation is None:
        return
    until = time.monotonic() + seconds
    while running(presentation) and time.monotonic() < until:
        time.sleep(0.1)


def cmd_show(req):
    doc = state["doc"]
    presentation = doc.getPresentation()
    previous, state["presentation"] = state["presentation"], presentation
    if previous is not None and previous is not presentation:
        wait_show_gone(previous)
    for name, value in (("IsFullScreen", True), ("IsAlwaysOnTop", False), ("IsEndless", False),
                        ("IsAutomatic", False), ("IsMouseVisible", True), ("StartWithNavigator", False),
                        ("Display", int(req.get("monitor", 0)))):
        try:
            presentation.setPropertyValue(name, value)
        except Exception:
            pass
    # A show that was ending may still be closing: LibreOffice ignores a start
    # meanwhile. Should a start be dropped all the same, it is asked again every
    # few seconds while no show runs (a show that runs is given until the
    # deadline for its controller).
    wait_show_gone(presentation)
    timeout = float(req.get("timeout", 20))
    started = time.monotonic()
    deadline = started + timeout
    retry_every = 4.0
    again = started + retry_every
    presentation.start()
    controller = None
    while controller is None:
        try:
            controller = presentation.getController()
        except Exception:
            controller = None
        if controller is None:
            now = time.monotonic()
            if now > deadline:
                raise RuntimeError("o LibreOffice não iniciou a apresentação")
            if now > again and deadline - now > 1.0:
                again = now + retry_every
                if not running(presentation):
                    sys.stderr.write("kelbris-office-bridge: no show yet, its start asked again\n")
                    presentation.start()
            time.sleep(0.1)
    state["listener"] = make_listener()
    controller.addSlideShowListener(state["listener"])
    with state_lock:
        state["controller"] = controller
        state["ending"] = False
        state["step"] = 0
        state["shown"] = controller.getCurrentSlideIndex()
    give_focus_back()
    return {}


def cmd_goto(req):
    slide, step = int(req["slide"]), max(0, int(req.get("step", 0)))
    index = show_index(slide)
    controller = state["controller"]
    if controller is None:
        raise RuntimeError("a apresentação não está em exibição")
    if index is None:
        return {"shown": False}  # a hidden slide: the screen stays where it is
    step = min(step, state["clicks"][slide - 1])
    with state_lock:
        state["commanding"] += 1
    try:
        if controller.getCurrentSlideIndex() != index or state["step"] > step:
            controller.gotoSlideIndex(index)
            with state_lock:
                state["step"] = 0
        while state["step"] < step:
            controller.gotoNextEffect()
            with state_lock:
                state["step"] += 1
    finally:
        with state_lock:
            state["shown"] = controller.getCurrentSlideIndex()
            state["commanding"] -= 1
    return {"shown": True}


def cmd_position(req):
    controller = state["controller"]
    if controller is None:
        return {"slide": 0, "step": 0}
    return {"slide": file_slide(controller.getCurrentSlideIndex()), "step": state["step"]}


def end_show():
    with state_lock:
        state["ending"] = True
        controller, state["controller"] = state["controller"], None
    if controller is not None and state["listener"] is not None:
        try:
            controller.removeSlideShowListener(state["listener"])
        except Exception:
            pass
    if state["presentation"] is not None:
        try:
            state["presentation"].end()
        except Exception:
            pass


def cmd_end(req):
    end_show()
    # Answered when the show is over: a show started next is not ignored.
    wait_show_gone(state["presentation"])
    return {}


def cmd_quit(req):
    end_show()
    try:
        if state["doc"] is not None:
            state["doc"].close(True)
    except Exception:
        pass
    try:
        if state["desktop"] is not None:
            state["desktop"].terminate()
    except Exception:
        pass
    return {}


COMMANDS = {"start": cmd_start, "open": cmd_open, "show": cmd_show, "goto": cmd_goto,
            "position": cmd_position, "end": cmd_end, "quit": cmd_quit}


def office_alive():
    """Whether LibreOffice still answers (a show that stops may be its death)."""
    time.sleep(0.3)
    office = state["office"]
    if office is not None and office.poll() is not None:
        return False
    try:
        state["desktop"].getFrames()
        return True
    except Exception:
        return False


def watch():
    """LibreOffice's death and the show's end by itself (Esc on its window)."""
    while True:
        time.sleep(0.2)
        office = state["office"]
        if office is not None and office.poll() is not None:
            with state_lock:
                ending = state["ending"]
            if not ending:
                event("died")
            return
        with state_lock:
            controller = state["controller"]
        if controller is None:
            continue
        try:
            running = controller.isRunning()
        except Exception:
            # The connection is gone: LibreOffice died (its process may linger).
            with state_lock:
                ending = state["ending"]
                state["controller"] = None
            if not ending:
                event("died")
            return
        index = None
        if running:
            try:
                index = controller.getCurrentSlideIndex()
            except Exception:
                index = None
        with state_lock:
            if state["controller"] is not controller:
                continue
            if not running:
                state["controller"] = None
            # A slide change nobody asked for that the listener did not tell.
            moved = (index is not None and state["commanding"] == 0 and state["shown"] is not None
                     and index != state["shown"])
            if index is not None and state["commanding"] == 0:
                state["shown"] = index
        if not running and not office_alive():
            with state_lock:
                ending = state["ending"]
            if not ending:
                event("died")
            return
        if not running:
            event("ended")
        elif moved:
            event("moved", slide=file_slide(index), build=False)


def read_requests(requests):
    """Reads requests; the end of standard input (KELBRIS gone) ends everything."""
    stdin = sys.stdin.buffer
    while True:
        line = stdin.readline(MAX_LINE + 1)
        if not line:
            break
        if len(line) > MAX_LINE:
            break
        requests.put(line)
    leave(0)


def main():
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, lambda *_: leave(1))
    requests = queue.Queue()
    threading.Thread(target=read_requests, args=(requests,), daemon=True).start()
    threading.Thread(target=watch, daemon=True).start()
    while True:
        line = requests.get()
        try:
            req = json.loads(line)
            name = req.get("cmd")
            answer = COMMANDS[name](req)
            answer["ok"] = True
        except Exception as e:  # every failure is an answer, never a silence
            answer = {"ok": False, "error": str(e) or type(e).__name__}
            if isinstance(e, Missing):
                answer["reason"] = "missing"
            elif isinstance(e, NoScreen):
                answer["reason"] = "screen"
            name = None if not isinstance(locals().get("req"), dict) else req.get("cmd")
        write(answer)
        if name == "quit":
            leave(0)


if __name__ == "__main__":
    main()
