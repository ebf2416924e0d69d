"""What the tools share to run cutechess-cli: finding it, the -engine entries and the command
line, running it; matches of brenvik against Debian's xboard engines (the soak, the before/after
runs, the time-control games and their CI test) and what their PGN says.

cutechess-cli is the one --cutechess names, else $CUTECHESS, else the one the shared build script
(shared/tools/cutechess/build.sh beside the repository) builds or has built, else cutechess-cli
on the PATH.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, ".."))
FILTER = os.path.join(HERE, "soak", "engine_filter.py")
OPENINGS = os.path.join(HERE, "soak", "openings.pgn")


def program(name):
    """A program on the PATH or in /usr/games (where Debian puts its engines), or None."""
    return shutil.which(name) or shutil.which(name, path="/usr/games")


def shared_build_script():
    """shared/tools/cutechess/build.sh beside the repository (in a git worktree, beside the main
    checkout too), or None."""
    places = [REPO]
    try:
        common = subprocess.run(["git", "-C", REPO, "rev-parse", "--path-format=absolute", "--git-common-dir"],
                                capture_output=True, text=True, timeout=10).stdout.strip()
        if common:
            places.append(os.path.dirname(common))
    except (OSError, subprocess.SubprocessError):
        pass
    for place in places:
        script = os.path.join(place, "..", "shared", "tools", "cutechess", "build.sh")
        if os.path.isfile(script):
            return os.path.abspath(script)
    return None


def find_cutechess(given=None, build=True):
    """The cutechess-cli path, or None: given, $CUTECHESS, the shared build script's (run only
    when build is true; it prints the path at once once built), the PATH."""
    for candidate in (given, os.environ.get("CUTECHESS")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    script = shared_build_script()
    if script and build:
        try:
            out = subprocess.run(["bash", script], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=1800).stdout
        except (OSError, subprocess.SubprocessError):
            out = ""
        lines = out.strip().splitlines()
        path = lines[-1].strip() if lines else ""
        if path and os.access(path, os.X_OK):
            return path
    return program("cutechess-cli")


def engine(name, cmd, proto, folder=None, args=(), options=None, ponder=False):
    """One -engine entry: the program with its arguments, its protocol, its working folder and
    UCI options ({name: value})."""
    entry = ["-engine", "name=" + name, "cmd=" + cmd] + ["arg=" + a for a in args] + ["proto=" + proto]
    if folder:
        entry.append("dir=" + folder)
    entry += ["option.%s=%s" % item for item in (options or {}).items()]
    if ponder:
        entry.append("ponder")
    return entry


def command(cutechess, engines, each, games, pgn, openings=None, extra=()):
    """The cutechess-cli command line: the engines (lists from engine()) play games games, each
    with the -each settings (["tc=10+0.1"]), into the PGN file; openings is (file, format, order)."""
    line = [cutechess] + [word for entry in engines for word in entry] + ["-each"] + list(each)
    line += ["-games", str(games), "-pgnout", pgn]
    if openings:
        line += ["-openings", "file=" + openings[0], "format=" + openings[1], "order=" + openings[2]]
    return line + list(extra)


def run(line, cwd=None, timeout=None):
    """Runs a command line from command(); answers (standard output, error output)."""
    done = subprocess.run(line, cwd=cwd, capture_output=True, text=True, errors="replace", timeout=timeout)
    return done.stdout, done.stderr


def opponents():
    """Opponent name -> engine command as a list; fairymax behind the filter that spares it
    "computer"."""
    table = {}
    if program("fairymax"):
        table["fairymax"] = [sys.executable, FILTER, program("fairymax")]
    for name in ("sjeng", "phalanx"):
        if program(name):
            table[name] = [program(name)]
    return table


def run_match(cutechess, engine_cmd, opponent_cmd, opponent_name, folder, games, limit, ponder=False,
              openings=None, adjudicate=False, debug=False, name="brenvik", timeout=None, extra=()):
    """Plays games (colours alternating) in folder; opponent_cmd is a list, limit a cutechess -each
    argument such as "tc=10+0.1", "st=1" or "depth=5 tc=inf". Answers (pgn text, cutechess output)."""
    os.makedirs(folder, exist_ok=True)
    pgn = os.path.join(folder, "games.pgn")
    ours = engine(name, engine_cmd, "xboard", folder, ponder=ponder)
    theirs = engine(opponent_name, opponent_cmd[0], "xboard", folder, args=opponent_cmd[1:])
    more = []
    if openings:
        more += ["-repeat"]
    if adjudicate:
        more += ["-resign", "movecount=4", "score=900", "-draw", "movenumber=60", "movecount=10", "score=5"]
    if debug:
        more += ["-debug", "all"]
    line = command(cutechess, [ours, theirs], limit.split(), games, pgn,
                   (openings, "pgn", "random") if openings else None, more + list(extra))
    out, _ = run(line, cwd=folder, timeout=timeout or games * 600 + 120)
    text = open(pgn, encoding="latin-1").read() if os.path.exists(pgn) else ""
    return text, out


TAG = re.compile(r'^\[(\w+) "([^"]*)"\]', re.M)
COMMENT = re.compile(r"\{([^}]*)\}")
MOVE_COMMENT = re.compile(r"^(?:(?P<score>[+-]?(?:M\d+|\d+(?:\.\d+)?))/(?P<depth>\d+) )?(?P<time>\d+(?:\.\d+)?)s$")


def parse_pgn(text):
    """Games as dicts: the tags, and "moves": [(white_to_move, depth or None, seconds)], and
    "ending": the comment after the last move."""
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        if not chunk.strip():
            continue
        tags = dict(TAG.findall(chunk))
        body = TAG.sub("", chunk)
        moves = []
        white = True
        ending = ""
        # Each move's comment follows it; the move number tells the colour of what follows.
        for token in re.finditer(r"(\d+)\.(\.\.)?|\{([^}]*)\}|(1-0|0-1|1/2-1/2|\*)\s*$|([^\s{}]+)", body):
            number, dots, comment, result, san = token.groups()
            if number:
                white = not dots
            elif san:
                moves.append([white, None, None])
                white = not white
            elif comment is not None:
                # The last move's comment also carries the result text: "+M1/3 0.004s, Black mates".
                head, _, tail = comment.strip().partition(", ")
                m = MOVE_COMMENT.match(head)
                if m and moves:
                    moves[-1][1] = int(m.group("depth")) if m.group("depth") else None
                    moves[-1][2] = float(m.group("time"))
                    if tail:
                        ending = tail
                else:
                    ending = comment
        tags["moves"] = [tuple(m) for m in moves]
        tags["ending"] = ending
        games.append(tags)
    return games


def classify(game):
    """"time", "illegal", "crash" or "" for how the game ended."""
    text = (game.get("ending", "") + " " + game.get("Termination", "")).lower()
    if "illegal" in text:
        return "illegal"
    if "on time" in text or "time forfeit" in text:
        return "time"
    if any(w in text for w in ("disconnect", "stall", "crash", "abandon", "lost contact", "error")):
        return "crash"
    return ""


def ours_white(game, name="brenvik"):
    return game.get("White", "") == name


def our_moves(game, name="brenvik"):
    """(depth, seconds) of the moves the named engine made."""
    white = ours_white(game, name)
    return [(d, t) for w, d, t in game["moves"] if w == white and t is not None]


def lost_by_us(game, name="brenvik"):
    result = game.get("Result", "*")
    if result not in ("1-0", "0-1"):
        return False
    return (result == "1-0") != ours_white(game, name)
