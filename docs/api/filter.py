#!/usr/bin/env python3
"""Doxygen input filter for the public headers.

The headers are documented with plain // comments: a block at the top of a
header says what the header holds, a block above a declaration documents it
(and the constants, variables or fields that follow it without a blank
line), and a comment at the end of a line documents that line.  This filter turns them into
doxygen's forms without moving any line, so that doxygen's warnings point at
the header's own lines:

- the top block becomes the file's documentation, and the file joins the
  page of its area (the folder under vanta/; version.hpp: foundation);
- everything inside `namespace vanta` joins the same page;
- a block that a blank line follows is a heading and stays a comment;
- a block above declarations becomes the documentation of the first, and
  of every constant, variable or field that follows it without a blank line
  and has no comment of its own (a routine always has its own comment);
- a comment after code documents that line's member.

Usage (doxygen's INPUT_FILTER): filter.py HEADER, the result on standard
output.
"""
import pathlib
import re
import sys

ACCESS = re.compile(r"^\s*(public|private|protected)\s*:\s*$")
NAMESPACE_OPEN = re.compile(r"^\s*namespace\s+vanta\s*\{\s*$")


def split_comment(line):
    """(code, comment text or None) of a line; // inside literals is code."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:]
        i += 1
    return line, None


def brace_change(code):
    """Opening minus closing braces of a line's code, literals left out."""
    code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', "", code)
    return code.count("{") - code.count("}")


def doc_text(comment):
    """Comment text as documentation: backslashes and at-signs are text."""
    text = comment.replace("\\", "\\\\").replace("@", "\\@")
    # The summary is the first sentence: "a .. b" and "e.g." end none.
    return text.replace(" .. ", " ..&nbsp;").replace("e.g. ", "e.g.\\ ").replace("i.e. ", "i.e.\\ ")


def header_name(path):
    """The header as a caller includes it: vanta/..."""
    parts = path.resolve().parts
    starts = [i for i, p in enumerate(parts) if p == "vanta" and i > 0 and parts[i - 1] in ("lib", "generated", "include")]
    return "/".join(parts[starts[-1]:]) if starts else path.name


def area_of(name):
    parts = name.split("/")
    if len(parts) > 2:
        return parts[1]
    return "foundation" if parts[-1] == "version.hpp" else None


def statement_end(lines, start):
    """Index of the last line of the declaration starting at `start`, or None
    when it opens a block (a struct, class or multi-line body) or is no
    declaration."""
    code, _ = split_comment(lines[start])
    if not code.strip() or ACCESS.match(code):
        return None
    if code.lstrip().startswith("#"):
        return start if code.lstrip().startswith("#define") else None
    depth = 0
    for i in range(start, len(lines)):
        code, _ = split_comment(lines[i])
        if i > start and (not code.strip() or ACCESS.match(code)):
            return None
        depth += brace_change(code)
        if depth < 0:
            return None
        stripped = code.rstrip()
        if depth == 0 and (stripped.endswith(";") or (stripped.endswith("}") and "{" in stripped)):
            return i
        if depth > 0 and i > start:
            return None
    return None


def heading(lines, i):
    """True for a line of a comment block that a blank line (or the end of
    its scope) follows: a heading over what comes next, not documentation."""
    while i < len(lines):
        code, comment = split_comment(lines[i])
        if comment is None or code.strip():
            return not code.strip() or code.strip().startswith("}")
        i += 1
    return True


def is_routine(statement):
    """A function declaration: a parenthesis before any initialiser."""
    code = " ".join(split_comment(line)[0] for line in statement)
    head = re.split(r"[={]", code, maxsplit=1)[0]
    return "(" in head


def declarators(line):
    """A line declaring several names (double a = 0, b = 0;) as one
    declaration per name (double a = 0; double b = 0;), or None."""
    code = split_comment(line)[0].rstrip()
    if not code.endswith(";") or code.lstrip().startswith(("using ", "#", "typedef ", "return ")):
        return None
    body = code[:-1]
    pieces, depth, start = [], 0, 0
    for k, c in enumerate(body):
        if c in "<({[":
            depth += 1
        elif c in ">)}]":
            depth -= 1
        elif c == "," and depth == 0:
            pieces.append(body[start:k])
            start = k + 1
    pieces.append(body[start:])
    if len(pieces) < 2:
        return None
    head = re.split(r"[={]", pieces[0], maxsplit=1)[0]
    m = re.match(r"^(.*?)\w+\s*$", head)
    if not m or not m.group(1).strip():
        return None
    kind = m.group(1).strip()
    return [pieces[0].rstrip() + ";"] + [f"{kind} {p.strip()};" for p in pieces[1:]]


def comment_block(lines, i):
    """Index just past the block of comment lines that starts at `i`."""
    while i < len(lines) and split_comment(lines[i])[1] is not None and not split_comment(lines[i])[0].strip():
        i += 1
    return i


def document_run(lines, out, block, statements):
    """Documents a run of declarations under a block of comment lines
    (`block`: range of lines, possibly empty)."""
    text = " ".join(split_comment(lines[b])[1].strip() for b in block)
    own_first = split_comment(lines[statements[0][1]])[1] if statements else None
    names_first = statements and statements[0][0] == statements[0][1] and declarators(lines[statements[0][0]])
    # The block documents the first declaration itself, unless that one
    # carries its own comment or names several: then the block goes on the
    # declaration lines.
    native = bool(block) and own_first is None and not names_first and not heading(lines, block.start)
    if native:
        for b in block:
            code, comment = split_comment(lines[b])
            out[b] = code + "///" + doc_text(comment)
    for k, (start, end) in enumerate(statements):
        code, own = split_comment(lines[end])
        routine = is_routine(lines[start:end + 1])
        if own is not None:
            doc = doc_text(own.strip()) + (f" \\details {doc_text(text)}" if text else "")
        elif text and not routine and not (k == 0 and native):
            doc = doc_text(text)
        else:
            doc = None
        names = None if routine or start != end else declarators(lines[start])
        if names:
            skip_first = k == 0 and native
            out[start] = " ".join(name + (f" /**< {doc} */" if doc and not (j == 0 and skip_first) else "")
                                  for j, name in enumerate(names))
        elif doc:
            out[end] = code.rstrip() + f"  /**< {doc} */"


def filter_header(path):
    lines = path.read_text().split("\n")
    out = list(lines)
    name = header_name(path)
    area = area_of(name)

    # The top block: the file's documentation.
    top = comment_block(lines, 0)
    if top:
        out[0] = "/// \\file " + name + " " + doc_text(lines[0][2:])
        for i in range(1, top):
            out[i] = "///" + doc_text(lines[i][2:])
        if area:
            out[top - 1] += " \\ingroup " + area

    # The area's page holds everything inside the namespace.
    namespace_depth, depth = None, 0
    for i in range(top, len(lines)):
        code, comment = split_comment(lines[i])
        if NAMESPACE_OPEN.match(code) and namespace_depth is None:
            namespace_depth = depth
            out[i] = code.rstrip() + (f" /** \\addtogroup {area} */ /** @{{ */" if area else "")
        elif code.strip() == "}" and comment is not None:
            out[i] = code.rstrip()
        depth += brace_change(code)
        if namespace_depth is not None and depth == namespace_depth and code.strip().startswith("}"):
            out[i] = ("/** @} */ " if area else "") + out[i]
            namespace_depth = -1  # closed

    # Runs of declarations, each with the block of comment lines above it (a
    # block that a blank line follows is a heading and documents nothing).
    i = top
    while i < len(lines):
        block = range(i, comment_block(lines, i))
        i = block.stop
        statements = []
        while i < len(lines):
            end = statement_end(lines, i)
            if end is None:
                break
            statements.append((i, end))
            i = end + 1
        if statements:
            document_run(lines, out, block, statements)
        elif block and i < len(lines) and lines[i].strip():
            document_run(lines, out, block, [])  # above a struct, class, enum or body
        if not statements and not block:
            i += 1
    return "\n".join(out)


if __name__ == "__main__":
    sys.stdout.write(filter_header(pathlib.Path(sys.argv[1])))
