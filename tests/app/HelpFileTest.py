"""The built manual sorvane.chm: a valid compiled help file holding every page of docs/help.

Usage: HelpFileTest.py SORVANE_CHM HELP_SOURCE_FOLDER (run by ctest with Debian's python3-chm).
"""
import os
import re
import struct
import sys
import unittest

from chm import chm

CHM_PATH, SOURCES = sys.argv[1], sys.argv[2]


def project_files():
    """The files the help project lists under [FILES]."""
    with open(os.path.join(SOURCES, "sorvane.hhp"), encoding="ascii") as project:
        text = project.read()
    listed = text.split("[FILES]", 1)[1]
    return [line.strip() for line in listed.splitlines() if line.strip() and not line.startswith("[")]


class HelpFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.help = chm.CHMFile()
        if not cls.help.LoadCHM(CHM_PATH.encode()):
            raise AssertionError(CHM_PATH + " does not open as a compiled help file")
        cls.pages = [name for name in project_files() if name.endswith(".html")]

    def content(self, name):
        status, unit = self.help.ResolveObject(("/" + name).encode())
        self.assertEqual(status, 0, name + " is not in the help file")
        size, data = self.help.RetrieveObject(unit)
        self.assertEqual(size, len(data))
        return data

    def test_header_is_an_itsf_file_of_version_3(self):
        with open(CHM_PATH, "rb") as built:
            signature, version = struct.unpack("<4sI", built.read(8))
        self.assertEqual((signature, version), (b"ITSF", 3))

    def test_opens_on_the_contents_page_with_the_manuals_title(self):
        self.assertEqual(self.help.home, b"/index.html")
        self.assertEqual(self.help.title, b"Sorvane Help")

    def test_holds_every_listed_file_unchanged(self):
        for name in project_files():
            with open(os.path.join(SOURCES, name), "rb") as source:
                self.assertEqual(self.content(name), source.read(), name)

    def test_table_of_contents_and_index_lead_to_every_page(self):
        contents = self.help.GetTopicsTree().decode("latin-1")
        index = self.content(self.help.index.decode().lstrip("/")).decode("latin-1")
        local = r'name="Local" value="([^"]+)"'
        self.assertEqual(sorted(re.findall(local, contents)), sorted(self.pages))
        for target in re.findall(local, index):
            self.content(target)

    def test_every_page_has_a_title_and_every_link_inside_resolves(self):
        for page in self.pages:
            html = self.content(page).decode("utf-8")
            self.assertRegex(html, r"<title>[^<]+</title>", page)
            for target in re.findall(r'(?:href|src)="([^"#:]+)', html):
                self.content(target)

    def test_settings_page_names_every_key(self):
        html = self.content("settings.html").decode("utf-8")
        keys = ["host", "login", "password", "savepath", "SingleBkFile", "dbname", "Promode",
                "db1", "dbfile1", "db2", "dbfile2", "sqlfile1", "sqlfile2"]
        for key in keys:
            self.assertIn("<code>%s</code>" % key, html, key)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
