-- Tables of the control database, created in the database the client is using:
--   mariadb -u ADMIN -p trivasto < sql/trivasto.sql
-- Texts are stored in cp1250, the code page the programs speak on their connection.
--
-- A run that is still going on has ukonceno '0000-00-00 00:00:00'. The zero date is allowed
-- by the server's default sql_mode; a server whose sql_mode has NO_ZERO_DATE together with
-- a strict mode refuses it, so keep those out of the mode of the writing programs.

SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION';

-- One row per backup job.
CREATE TABLE IF NOT EXISTS trivasto (
  id            INT UNSIGNED NOT NULL AUTO_INCREMENT,
  pc            VARCHAR(64)  NOT NULL,                 -- computer that runs the backup
  data_name     VARCHAR(100) NOT NULL,                 -- name of the job
  data_host     VARCHAR(64)  NOT NULL,                 -- computer whose data are backed up
  zdroj         VARCHAR(255) NOT NULL DEFAULT '',      -- source path, \\PC\share\... for a share
  cil           VARCHAR(255) NOT NULL DEFAULT '',      -- target path
  spusteno      DATETIME     NOT NULL DEFAULT '0000-00-00 00:00:00',  -- start of the last run
  ukonceno      DATETIME     NOT NULL DEFAULT '0000-00-00 00:00:00',  -- end of the last run
  posledni_sms  DATETIME     NOT NULL DEFAULT '0000-00-00 00:00:00',  -- last text message sent
  PRIMARY KEY (id),
  KEY data_name_data_host (data_name, data_host)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

-- One row per run of a job, kept up to date by the backup application while it copies.
CREATE TABLE IF NOT EXISTS trivasto_log (
  id                   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  pc                   VARCHAR(64)  NOT NULL,
  data_name            VARCHAR(100) NOT NULL,
  spusteno             DATETIME     NOT NULL DEFAULT '0000-00-00 00:00:00',
  ukonceno             DATETIME     NOT NULL DEFAULT '0000-00-00 00:00:00',  -- zero while running
  id_procesu_trivasto  INT UNSIGNED NOT NULL DEFAULT 0,  -- pid of the backup application
  id_procesu_robocopy  INT UNSIGNED NOT NULL DEFAULT 0,  -- pid of the copy tool
  posledni_aktivita    DATETIME     NULL DEFAULT NULL,   -- last sign of life of the run
  PRIMARY KEY (id),
  -- The newest run of one job (where pc and data_name, order by id desc limit 1) is read
  -- through this index alone, however long the table grows.
  KEY pc_data_name_id (pc, data_name, id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;
