"""Uses the galaxy's index page as a designer would, in headless Chromium.

A small galaxy with findings: the search finds a station and marks it on
the map and in its picture, pointing at the station shows its type and
faction, the wheel zooms at the pointer, a system prints on one page, filters
keep the systems with warnings, whose nodes the map marks, and a system shows each finding as
the build reported it. A galaxy of 2,000 systems: a click in the list and
a click on the map land on their system, the back button returns. Neither
page logs a console error. The time until the large index answers is
printed (a figure for the README, not a test: the machine is shared).

Usage: page_browse_test.py GALAXY MAKE_GALAXY
Exit status 77 (skipped) without chromium.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

# Alpha and Beta link both ways, Beta runs one way to Gamma (a warning),
# Gamma routes to a system the galaxy does not hold (a warning).
DESIGN = """Kind,Name,Station type,Faction
Center,Alpha
Star,Alpha Star
Planet,Alpha I
Station,Alpha Dock,Shipyard,Solvane
Moon,Alpha Ia
Station,Quiet Harbour,Fortress,OBrask
Lpoint,Alpha Gate,Alpha Star,Alpha I,1,Beta
Center,Beta
Star,Beta Star
Planet,Beta I
Lpoint,Beta Gate,Beta Star,Beta I,2,Alpha,Gamma
Center,Gamma
Star,Gamma Star
Giant,Gamma I
Lpoint,Gamma Gate,Gamma Star,Gamma I,1,Nowhere
"""

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def build(galaxy, design, out):
    run = subprocess.run([galaxy, "build", design, "--out", out], capture_output=True,
                         text=True, timeout=900)
    if run.returncode != 0:
        sys.exit("galaxy build failed: " + run.stderr[-2000:])
    return run.stderr


def centre(p, expression):
    """The centre of an element's box on the screen, or None."""
    return p.eval("(function(){var e=%s;if(!e)return null;var r=e.getBoundingClientRect();"
                  "return [r.left+r.width/2,r.top+r.height/2,r.width];})()" % expression)


def small_galaxy(galaxy, work):
    design = os.path.join(work, "design.csv")
    with open(design, "w") as f:
        f.write(DESIGN)
    out = os.path.join(work, "small")
    findings = [l for l in build(galaxy, design, out).splitlines() if ": warning: " in l]
    check(len(findings) >= 2, "the small galaxy reports its warnings: %r" % findings)
    with cdp.Page("file://" + out + "/index.html") as p:
        p.wait_for("window.galaxyPage && galaxyPage.ready && galaxyPage.mapReady", 30)

        # The search finds a station in another system's picture, lists it,
        # and marks its system on the map.
        search = centre(p, "document.getElementById('search')")
        p.click(search[0], search[1])
        for ch in "harbour":
            p.key(ch)
        p.wait_for("!!document.querySelector('#results li')")
        check("Quiet Harbour in Alpha" in p.eval("document.getElementById('results').innerText"),
              "the search lists the station and its system")
        check(p.eval("document.getElementById('map1').classList.contains('hit')") and
              not p.eval("document.getElementById('map2').classList.contains('hit')"),
              "the search marks Alpha, and only Alpha, on the map")
        result = centre(p, "document.querySelector('#results a')")
        p.click(result[0], result[1])
        p.wait_for("!!document.getElementById('system-name')")
        check(p.eval("location.hash") == "#Alpha", "the result opens Alpha")
        p.wait_for("!!document.querySelector('.hits circle')")
        hits = p.eval("Array.from(document.querySelectorAll('.hits circle.hit'))"
                      ".map(c=>c.getAttribute('data-name'))")
        check(hits == ["Quiet Harbour"], "the station is marked in the picture: %r" % hits)

        # Pointing at the station tells its type and faction by their keywords.
        dock = "document.querySelector('.hits circle[data-name=\"Quiet Harbour\"]')"
        spot = centre(p, dock)
        p.hover(spot[0], spot[1])
        tip = p.wait_for("(function(){var t=document.getElementById('tip');"
                         "return t&&!t.hidden&&t.innerText;})()")
        for part in ("Quiet Harbour", "kind: station", "Fortress", "OBrask", "parent: Alpha Ia"):
            check(part in tip, "the hover shows %r: %r" % (part, tip))

        # The wheel zooms about the pointer: the station stays under it.
        for _ in range(3):
            p.wheel(spot[0], spot[1], -120)
        after = centre(p, dock)
        check(abs(after[0] - spot[0]) < 2 and abs(after[1] - spot[1]) < 2 and
              after[2] > spot[2] * 1.5, "zoomed at the pointer: %r then %r" % (spot, after))
        p.key("-")
        check(centre(p, dock)[2] < after[2], "the - key zooms out")
        check(p.print_pages() == 1, "Alpha prints on one page")

        # Back to the galaxy: the filter keeps the systems with warnings,
        # which the map marks.
        p.eval("history.back()")
        p.wait_for("!document.getElementById('galaxy').hidden")
        p.eval("document.getElementById('search').value='';"
               "document.getElementById('search').dispatchEvent(new Event('input'))")
        # The search narrows the list a moment after the last key: wait for
        # the whole list before the filter, or the filter's check sees the
        # search's list.
        p.wait_for("Array.from(document.querySelectorAll('#systems li')).every(r=>!r.hidden)")
        p.eval("document.querySelector('input[data-filter=w]').click()")
        shown = p.wait_for("(function(){var l=Array.from(document.querySelectorAll("
                           "'#systems li')).filter(r=>!r.hidden).map(r=>r.id);"
                           "return l.length<3&&l;})()")
        check(shown == ["system-2", "system-3"], "the warnings filter keeps Beta and Gamma: %r"
              % shown)
        stroke = p.eval("getComputedStyle(document.querySelector('#map3 path, #map3 polygon'))"
                        ".stroke")
        plain = p.eval("getComputedStyle(document.querySelector('#map1 path, #map1 polygon'))"
                       ".stroke")
        check(stroke != plain, "the map marks Gamma's warnings: %s against %s" % (stroke, plain))

        # Gamma's findings, each as the build reported it.
        p.eval("location.hash='#Gamma'")
        p.wait_for("!!document.querySelector('#system .findings')")
        text = p.eval("document.querySelector('#system .findings').innerText")
        for line in findings:
            if "Gamma" in line.split(":")[0]:
                check(line in text, "Gamma's page shows %r" % line)
        errors = p.console_errors()
        check(errors == [], "no console error on the small galaxy: %r" % errors)


def large_galaxy(galaxy, make_galaxy, work):
    design = os.path.join(work, "large.csv")
    with open(design, "wb") as f:
        f.write(subprocess.run([make_galaxy, "2000"], capture_output=True, check=True).stdout)
    out = os.path.join(work, "large")
    build(galaxy, design, out)
    with cdp.Page("file://" + out + "/index.html") as p:
        ready = p.wait_for("window.galaxyPage && galaxyPage.ready && "
                           "performance.getEntriesByName('galaxy-ready')[0].startTime", 60)
        print("2,000 systems: the index answers %.0f ms after the navigation started" % ready)
        check(p.eval("document.querySelectorAll('#systems li').length") == 2000,
              "the list holds 2,000 systems")

        # A click in the list lands on that system, whatever was shown before.
        row = "document.getElementById('system-1500').querySelector('a')"
        p.eval(row + ".scrollIntoView({block:'center'})")
        name = p.eval(row + ".textContent")
        spot = centre(p, row)
        p.click(spot[0], spot[1])
        shown = p.wait_for("(function(){var h=document.getElementById('system-name');"
                           "return h&&h.textContent;})()", 30)
        check(shown == name, "the list's link lands on %s: %s" % (name, shown))
        check(p.eval("window.scrollY") == 0 and p.eval("location.hash") ==
              p.eval(row + ".getAttribute('href')"), "the system is shown at the top")

        # Back to the galaxy, then a click on the map lands on its system.
        p.eval("history.back()")
        p.wait_for("!document.getElementById('galaxy').hidden")
        ms = p.wait_for("galaxyPage.mapReady && "
                        "performance.getEntriesByName('galaxy-map')[0].startTime", 120)
        print("2,000 systems: the galaxy map is drawn %.0f ms after the navigation started" % ms)
        p.eval("document.getElementById('galaxy').scrollIntoView()")
        node = "document.querySelector('#map777 text')"
        for _ in range(12):
            spot = centre(p, node)
            p.wheel(spot[0], spot[1], -120)
        spot = centre(p, node)
        target = p.eval("document.querySelector('#map777 title').textContent")
        p.click(spot[0], spot[1])
        shown = p.wait_for("(function(){var h=document.getElementById('system-name');"
                           "return location.hash&&h&&h.textContent;})()", 30)
        check(shown == target, "the map's node lands on %s: %s" % (target, shown))
        errors = p.console_errors()
        check(errors == [], "no console error on the large galaxy: %r" % errors)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: page_browse_test.py GALAXY MAKE_GALAXY")
    if cdp.find_browser() is None:
        print("chromium is not installed: skipped")
        return 77
    with tempfile.TemporaryDirectory() as work:
        small_galaxy(sys.argv[1], work)
        large_galaxy(sys.argv[1], sys.argv[2], work)
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
