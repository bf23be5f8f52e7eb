/*
 * Turns the update settings into an ordered list of FTP logins for one application and hands that
 * list to the general installer. Passwords are decoded while the list is built, so the logins
 * carry them in plain text. Each application has its own remote directory, named after it.
 */
#include "update/Instalace_Software_Class.h"

#include "update/Nastaveni_Aktualizace.h"

// Both entries share user, password and directory and differ only in how the server is addressed.
// For an application "X" the directory is "/www/soft_update/X/".
T_FTP_Loginy T_Aktualizace_Software_Tesk_Ombrel::Loginy_Tesk(const std::string& Aplikace) {
  const TNastaveni_Aktualizace n = Nacist_Nastaveni_Aktualizace();
  const std::string heslo = Dekodovat_Heslo(n.Zdroj1_Heslo, n.Heslo_Posun, n.Heslo_Delitel);
  const std::string adresar = "/www/soft_update/" + Aplikace + "/";
  return {{n.Zdroj1_Host, n.Zdroj1_User, heslo, adresar},
          {n.Zdroj1_IPv4, n.Zdroj1_User, heslo, adresar}};
}

// Here the directory sits directly under the root: "/X/" for an application "X".
T_FTP_Loginy T_Aktualizace_Software_Tesk_Ombrel::Loginy_Ombrel(const std::string& Aplikace) {
  const TNastaveni_Aktualizace n = Nacist_Nastaveni_Aktualizace();
  return {{n.Zdroj2_Host, n.Zdroj2_User,
           Dekodovat_Heslo(n.Zdroj2_Heslo, n.Heslo_Posun, n.Heslo_Delitel), "/" + Aplikace + "/"}};
}

// The order is fixed: first source by host, first source by IPv4, then the second source.
T_FTP_Loginy T_Aktualizace_Software_Tesk_Ombrel::Loginy(const std::string& Aplikace) {
  T_FTP_Loginy v = Loginy_Tesk(Aplikace);
  for (T_FTP_Login& l : Loginy_Ombrel(Aplikace)) v.push_back(std::move(l));
  return v;
}

TVysledek_Instalace T_Instalace_Software_Tesk_Ombrel::Instalovat(const std::vector<std::string>& Soubory,
                                                  const std::string& Aplikace,
                                                  const TObrazek* Obrazek, TOznameni Pri_Startu,
                                                  TOznameni Pred_Spustenim) {
  // The base class must be named, because this class's own Instalovat hides the inherited one.
  return T_Instalator::Instalovat(Soubory, T_Aktualizace_Software_Tesk_Ombrel::Loginy(Aplikace), Aplikace, Obrazek,
                           std::move(Pri_Startu), std::move(Pred_Spustenim));
}
