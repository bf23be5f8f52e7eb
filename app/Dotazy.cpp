#include "app/Dotazy.h"

#include <cctype>
#include <cstdint>


std::string SQL_Retezec(const std::string& Hodnota) {
  std::string Vysledek = "\"";
  for (char c : Hodnota) {
    if (c == '\\' || c == '"') {
      Vysledek += '\\';
      Vysledek += c;
    } else if (c == '\0') {
      Vysledek += "\\0";
    } else {
      Vysledek += c;
    }
  }
  return Vysledek + "\"";
}

namespace {

const char* const Sloupce_Zalohy =
    "select pc,data_name,data_host,zdroj,cil,spusteno,ukonceno,posledni_sms from trivasto";

}  // namespace

std::string Dotaz_Lokalni_Zalohy(const std::string& Pocitac, const std::string& Nazev_Zalohy) {
  return std::string(Sloupce_Zalohy) + " where UPPER(data_host)=" + SQL_Retezec(Pocitac) +
         " and UPPER(data_name)=" + SQL_Retezec(Nazev_Zalohy);
}

std::string Dotaz_Vzdalene_Zalohy(const std::string& Pocitac, const std::string& Nazev_Zalohy) {
  const std::string Predpona = "\\\\" + Pocitac + "\\";
  return std::string(Sloupce_Zalohy) + " where UPPER(data_host)<>" + SQL_Retezec(Pocitac) +
         " and UPPER(data_name)=" + SQL_Retezec(Nazev_Zalohy) + " and UPPER(SUBSTR(zdroj,1," +
         std::to_string(Predpona.size()) + "))=" + SQL_Retezec(Predpona);
}

namespace {

// Seconds from a time of the record to the server's now, as really elapsed. Both ways
// of taking the difference read the stored wall-clock text in the server's time zone,
// and each errs by an hour on its own side of a summer-time change: the wall-clock
// difference counts the hour skipped in spring, and unix_timestamp() reads a time of the
// hour repeated in autumn as its first pass. The smaller of the two never exceeds the
// time elapsed, so no change of the clocks can make a run look older than it is.
std::string Sekund_Od(const char* Sloupec) {
  return std::string("least(unix_timestamp()-unix_timestamp(") + Sloupec +
         "),timestampdiff(second," + Sloupec + ",now()))";
}

}  // namespace

std::string Dotaz_Aktivity(const std::string& pc, const std::string& data_name, bool Zkouska_Zamku,
                           bool Galera) {
  // The record, when there is one, beside what the server could take; one row always.
  // On a Galera node the read first waits until the node has applied what the cluster
  // committed before it (wsrep_sync_wait; a server that is no cluster node ignores it).
  // The locking read of no rows takes the lock a write takes on the run table, and
  // without waiting fails (1205) under a global read lock or another session's table lock;
  // a read-only server refuses it (1290), and there it is left out. The state of a cluster
  // node is asked only of a server known to be one: the status table costs every server
  // that reads it about as much as the rest of the statement.
  return "set statement wsrep_sync_wait=1 for select r.*,@@read_only,"
         "concat_ws(\" \",@@hostname,@@port,@@server_id,@@datadir),concat(@@hostname,\":\",@@port),"
         "@@read_only or @@gtid_slave_pos<>\"\","
         + std::string(Galera ? "if(@@wsrep_on,(select group_concat(variable_name,\"=\",variable_value "
                                "separator \" \") from information_schema.global_status where variable_name "
                                "in (\"wsrep_local_state_comment\",\"wsrep_cluster_status\",\"wsrep_ready\","
                                "\"wsrep_gcomm_uuid\")),\"\"),"
                              : "if(@@wsrep_on,\"wsrep\",\"\"),") +
         std::string(Zkouska_Zamku ? "(select 1 from trivasto_log where 1=0 for update nowait)" : "null") +
         " from (select 1) z left join ("
         "select spusteno,ukonceno,id_procesu_trivasto,id_procesu_robocopy,posledni_aktivita,"
         "concat(curdate(),\" \",curtime())," +
         Sekund_Od("posledni_aktivita") + "," + Sekund_Od("spusteno") +
         ",id from trivasto_log "
         "where pc=" + SQL_Retezec(pc) + " and data_name=" + SQL_Retezec(data_name) +
         " order by id desc limit 1) r on 1";
}

const char* Dotaz_Replikace() { return "show all slaves status"; }

int64_t Sekundy_Z_Textu(const std::string& Text) {
  // [-]digits[.digits]: a fraction of a second is dropped.
  size_t i = 0;
  const bool Zaporne = i < Text.size() && Text[i] == '-';
  if (Zaporne) ++i;
  const size_t Zacatek = i;
  int64_t Sekundy = 0;
  for (; i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i])); ++i)
    if (Sekundy < INT64_MAX / 20) Sekundy = Sekundy * 10 + (Text[i] - '0');
  if (i == Zacatek) return -1;
  if (i < Text.size() && Text[i] == '.')
    for (++i; i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i])); ++i) {
    }
  if (i != Text.size()) return -1;
  return Zaporne ? -1 : Sekundy;
}

int64_t Sekundy_Necinnosti(const std::string& Text) {
  if (Text.empty()) return 86400;
  const int64_t Sekundy = Sekundy_Z_Textu(Text);
  return Sekundy < 0 ? 0 : Sekundy;
}

int64_t Sekundy_Necinnosti(const std::string& Od_Aktivity, const std::string& Od_Startu) {
  return Sekundy_Necinnosti(Od_Aktivity.empty() ? Od_Startu : Od_Aktivity);
}

bool Id_Procesu_Z_Textu(const std::string& Text, int32_t& Id) {
  Id = 0;
  auto Mezera = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = 0, Konec = Text.size();
  while (i < Konec && Mezera(Text[i])) ++i;
  while (Konec > i && Mezera(Text[Konec - 1])) --Konec;
  if (i == Konec) return true;  // no value: no process
  bool Zaporne = false;
  if (Text[i] == '+' || Text[i] == '-') Zaporne = Text[i++] == '-';
  int64_t Cislo = 0;
  const size_t Zacatek = i;
  for (; i < Konec && std::isdigit(static_cast<unsigned char>(Text[i])); ++i) {
    Cislo = Cislo * 10 + (Text[i] - '0');
    if (Cislo > INT32_MAX + int64_t{1}) return false;
  }
  if (i == Zacatek) return false;
  if (i < Konec && Text[i] == '.')
    for (++i; i < Konec && Text[i] == '0'; ++i) {
    }
  if (i != Konec) return false;
  if (Zaporne) Cislo = -Cislo;
  if (Cislo < INT32_MIN || Cislo > INT32_MAX) return false;
  Id = static_cast<int32_t>(Cislo);
  return true;
}
