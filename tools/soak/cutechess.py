"""cutechess-cli matches of brenvik against Debian's xboard engines, and what their PGN says.

Shared by the soak, the time-control games and their CI test. cutechess-cli is found on the PATH,
in $CUTECHESS, or built by ../shared/tools/cutechess/build.sh beside the repository when that
script exists.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
FILTER = os.path.join(HERE, "engine_filter.py")
OPENINGS = os.path.join(HERE, "openings.pgn")


def program(name):
    return shutil.which(name) or shutil.which(name, path="/usr/games")


def find_cutechess(build=True):
    """The cutechess-cli path, or None."""
    found = os.environ.get("CUTECHESS") or shutil.which("cutechess-cli")
    if found:
        return found
    script = os.path.join(REPO, "..", "shared", "tools", "cutechess", "build.sh")
    if not (build and os.path.exists(script)):
        return None
    try:
        out = subprocess.run(["bash", script], capture_output=True, text=True, timeout=1800).stdout
    except (OSError, subprocess.SubprocessError):
        return None
    lines = out.strip().splitlines()
    path = lines[-1].strip() if lines else ""
    return path if path and os.access(path, os.X_OK) else None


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


def run_match(cutechess, engine, opponent_cmd, opponent_name, folder, games, limit, ponder=False,
              openings=None, adjudicate=False, debug=False, name="brenvik", timeout=None, extra=()):
    """Plays games (colours alternating) in folder; opponent_cmd is a list, limit a cutechess -each
    argument such as "tc=10+0.1", "st=1" or "depth=5 tc=inf". Answers (pgn text, cutechess output)."""
    os.makedirs(folder, exist_ok=True)
    pgn = os.path.join(folder, "games.pgn")
    ours = ["-engine", "name=" + name, "cmd=" + engine, "proto=xboard", "dir=" + folder]
    if ponder:
        ours.append("ponder")
    theirs = ["-engine", "name=" + opponent_name, "cmd=" + opponent_cmd[0]] + ["arg=" + a for a in opponent_cmd[1:]]
    theirs += ["proto=xboard", "dir=" + folder]
    command = [cutechess] + ours + theirs + ["-each"] + limit.split() + ["-games", str(games), "-pgnout", pgn]
    if openings:
        command += ["-openings", "file=" + openings, "format=pgn", "order=random", "-repeat"]
    if adjudicate:
        command += ["-resign", "movecount=4", "score=900", "-draw", "movenumber=60", "movecount=10", "score=5"]
    if debug:
        command += ["-debug", "all"]
    command += list(extra)
    out = subprocess.run(command, cwd=folder, capture_output=True, text=True, errors="replace",
                         timeout=timeout or games * 600 + 120).stdout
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
