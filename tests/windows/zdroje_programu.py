#!/usr/bin/python3
"""The built Windows programs as Windows reads them: each one's manifest and version
resource, no DLL of the compiler's run-time imported, and, once scripts/windows.sh has
made them, the program folder's layout and the zip with its checksum.

usage: zdroje_programu.py VERSION BUILD_DIR
"""
import hashlib
import os
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile

import pefile

VERZE, BUILD = sys.argv[1], sys.argv[2]
BIN = os.path.join(BUILD, "bin")
RUNTIME = {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}
WIN10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"
KOMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
NASTAVENI_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
NASTAVENI_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"

PROGRAMY = {
    # file: (description, whether its windows use the common controls)
    "Trivasto_hlidac.exe": ("Trivasto: hlídač záloh", True),
    "Trivasto_aktualizace.exe": ("Trivasto: správa aktualizací", False),
}


def manifest(pe):
    for typ in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if typ.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]:
            for jmeno in typ.directory.entries:
                for jazyk in jmeno.directory.entries:
                    d = jazyk.data.struct
                    return jmeno.id, pe.get_data(d.OffsetToData, d.Size)
    return None, None


class Programy(unittest.TestCase):
    def test_manifest_version_and_static_runtime(self):
        major, minor, patch = (int(x) for x in VERZE.split("."))
        for soubor, (popis, ovladace) in PROGRAMY.items():
            with self.subTest(soubor=soubor):
                pe = pefile.PE(os.path.join(BIN, soubor))
                cislo, data = manifest(pe)
                self.assertEqual(cislo, 1, "the process manifest has id 1")
                koren = ET.fromstring(data)
                uroven = koren.find(f"{ASM3}trustInfo/{ASM3}security/{ASM3}requestedPrivileges/"
                                    f"{ASM3}requestedExecutionLevel")
                self.assertEqual(uroven.get("level"), "asInvoker")
                self.assertEqual(uroven.get("uiAccess"), "false")
                systemy = [s.get("Id") for s in koren.iter(f"{KOMPAT}supportedOS")]
                self.assertIn(WIN10, systemy)
                self.assertEqual(len(systemy), 4)  # 7, 8, 8.1, 10/11
                self.assertEqual(koren.find(f".//{NASTAVENI_2005}dpiAware").text, "true/pm")
                self.assertEqual(koren.find(f".//{NASTAVENI_2016}dpiAwareness").text,
                                 "PerMonitorV2, PerMonitor")
                zavislosti = [a.get("name") + " " + a.get("version")
                              for a in koren.iter(f"{ASM1}assemblyIdentity")
                              if a.get("name", "").startswith("Microsoft.Windows.")]
                self.assertEqual(zavislosti,
                                 ["Microsoft.Windows.Common-Controls 6.0.0.0"] if ovladace else [])

                pevna = pe.VS_FIXEDFILEINFO[0]
                ocekavano = ((major << 16) | minor, patch << 16)
                self.assertEqual((pevna.FileVersionMS, pevna.FileVersionLS), ocekavano)
                self.assertEqual((pevna.ProductVersionMS, pevna.ProductVersionLS), ocekavano)
                tabulky = [t for info in pe.FileInfo[0] if hasattr(info, "StringTable")
                           for t in info.StringTable]
                self.assertEqual([t.LangID for t in tabulky], [b"040504E2"])  # Czech, cp1250
                texty = {k.decode(): v.decode() for k, v in tabulky[0].entries.items()}
                self.assertEqual(texty["FileDescription"], popis)
                self.assertEqual(texty["OriginalFilename"], soubor)
                self.assertEqual(texty["ProductName"], "Trivasto")
                self.assertEqual(texty["FileVersion"], VERZE)
                self.assertEqual(texty["ProductVersion"], VERZE)
                preklady = [v for info in pe.FileInfo[0] if hasattr(info, "Var")
                            for var in info.Var for v in var.entry.values()]
                self.assertEqual(preklady, ["0x0405 0x04e2"])

                dovoz = {i.dll.decode().lower() for i in pe.DIRECTORY_ENTRY_IMPORT}
                self.assertFalse(dovoz & RUNTIME, "the compiler's run-time is linked in")

    def test_program_folder_and_zip(self):
        slozka = os.path.join(BUILD, "Trivasto")
        zip_ = os.path.join(BUILD, f"Trivasto-{VERZE}-windows-x64.zip")
        if not os.path.exists(zip_):
            self.skipTest("no program folder yet: made by scripts/windows.sh")
        # Copied into the family's folder, the folder replaces none of its files: no client
        # library or plugin beside the programs, the compiler's run-time not at all.
        navrch = set(os.listdir(slozka))
        self.assertEqual({"Trivasto_hlidac.exe", "Trivasto_aktualizace.exe", "hlidac_knihovny"}, navrch)
        self.assertFalse({"libmysql.dll", "libmariadb.dll", "caching_sha2_password.dll",
                          "sha256_password.dll", "client_ed25519.dll", "plugin"} & navrch)
        # Every DLL beside the programs is imported by a file there: none of the
        # compiler's run-time is left over from the programs, which link it in.
        dovoz = set()
        for f in navrch:
            if f.lower().endswith((".exe", ".dll")):
                pe = pefile.PE(os.path.join(slozka, f), fast_load=True)
                pe.parse_data_directories(directories=[
                    pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
                dovoz |= {i.dll.decode().lower() for i in pe.DIRECTORY_ENTRY_IMPORT}
        self.assertEqual({f for f in navrch if f.lower().endswith(".dll")} - dovoz, set())
        self.assertNotIn("libstdc++-6.dll", navrch)
        knihovny = os.path.join(slozka, "hlidac_knihovny")
        # The client library, and the update's libraries that the programs load only when
        # an update runs, with the DLLs they import.
        self.assertTrue({"libmariadb.dll", "libcurl.dll", "libsodium-23.dll",
                         "libgcc_s_seh-1.dll"} <= set(os.listdir(knihovny)))
        self.assertEqual(sorted(os.listdir(os.path.join(knihovny, "plugin"))),
                         ["caching_sha2_password.dll", "client_ed25519.dll", "sha256_password.dll"])
        with zipfile.ZipFile(zip_) as z:
            v_zipu = sorted(n for n in z.namelist() if not n.endswith("/"))
        na_disku = sorted(os.path.relpath(os.path.join(d, f), BUILD).replace(os.sep, "/")
                          for d, _, fs in os.walk(slozka) for f in fs)
        self.assertEqual(v_zipu, na_disku)
        with open(zip_ + ".sha256", encoding="ascii") as f:
            soucet, jmeno = f.read().split()
        self.assertEqual(jmeno, os.path.basename(zip_))
        with open(zip_, "rb") as f:
            self.assertEqual(soucet, hashlib.sha256(f.read()).hexdigest())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
