-- The planning database: every table and column a planning file holds.
-- Only `wevo-cli new` and the tests run this; the program itself never creates base tables.
-- Text(n) -> VARCHAR(n), Memo -> TEXT, DateTime -> DATETIME (ISO text), flags VARCHAR(1) 'J'/'N'.

CREATE TABLE ABP_Version (
    Version VARCHAR(8)
);

CREATE TABLE ABP_Schuldaten (
    Schulnr VARCHAR(6),
    SchulformKrz VARCHAR(3),
    SchulformBez VARCHAR(50),
    Bezeichnung1 VARCHAR(50),
    Bezeichnung2 VARCHAR(50),
    Bezeichnung3 VARCHAR(50),
    PruefOrdnung VARCHAR(20),
    Kennwort VARCHAR(20),
    PruefPhase VARCHAR(1),
    BilingualSprachen VARCHAR(10),
    Beratungslehrer VARCHAR(50),
    BeratungslehrerEMail VARCHAR(100),
    ZK_Beginn_GE VARCHAR(2),
    ZK_Beginn_SW VARCHAR(2),
    AusdruckAlleFaecher VARCHAR(1),
    Beratungshalbjahr VARCHAR(5),
    BeratungsText TEXT,
    MailText TEXT,
    FS_NurMitSF VARCHAR(1),
    Komprimieren VARCHAR(1),
    AenderungenErlauben VARCHAR(6),
    AutoPruefModus VARCHAR(1),
    SMTP_User VARCHAR(255),
    SMTP_Password VARCHAR(255),
    SMTP_Server VARCHAR(255),
    SMTP_Port INTEGER,
    SMTP_SSL VARCHAR(1),
    SMTP_StartTLS VARCHAR(1)
);

CREATE TABLE ABP_Lehrer (
    Name VARCHAR(50) NOT NULL,
    Kennwort VARCHAR(20),
    SMTP_User VARCHAR(255),
    SMTP_Password VARCHAR(255),
    EMail VARCHAR(100)
);

CREATE TABLE ABP_Fachgruppen (
    Fach VARCHAR(2),
    Bezeichnung VARCHAR(80),
    FachgruppeKrz VARCHAR(2),
    Aufgabenfeld INTEGER,
    Sortierung INTEGER
);

CREATE TABLE ABP_Faecher (
    ID INTEGER,
    FachKrz VARCHAR(20) NOT NULL,
    Bezeichnung VARCHAR(80) NOT NULL,
    StatistikKrz VARCHAR(2) NOT NULL,
    Sortierung INTEGER,
    IstSprache VARCHAR(1),
    Unterichtssprache VARCHAR(1),
    LK_Moegl VARCHAR(1),
    Abi_Moegl VARCHAR(1),
    E1 VARCHAR(1),
    E2 VARCHAR(1),
    Q1 VARCHAR(1),
    Q2 VARCHAR(1),
    Q3 VARCHAR(1),
    Q4 VARCHAR(1),
    AlsNeueFSInSII VARCHAR(1),
    Leitfach VARCHAR(2),
    Leitfach2 VARCHAR(2),
    E1_WStd INTEGER,
    E2_WStd INTEGER,
    Q_WStd INTEGER,
    E1_S_M VARCHAR(1),
    E2_S_M VARCHAR(1),
    E_ExportKursart VARCHAR(5),
    NurMuendlich VARCHAR(1)
);

CREATE TABLE ABP_Kursarten (
    Kursart VARCHAR(5),
    Klartext VARCHAR(50),
    E1 VARCHAR(1),
    Sortierung INTEGER
);

CREATE TABLE ABP_NichtMoeglAbiFachKombi (
    Fach1_Krz VARCHAR(20) NOT NULL,
    Fach2_Krz VARCHAR(20) NOT NULL,
    Fach1_ID INTEGER,
    Fach2_ID INTEGER,
    Kursart1 VARCHAR(5),
    Kursart2 VARCHAR(5),
    Phase VARCHAR(10),
    PK VARCHAR(30),
    Typ VARCHAR(1)
);

CREATE TABLE ABP_Schueler (
    ID INTEGER,
    Name VARCHAR(50) NOT NULL,
    Vorname VARCHAR(50) NOT NULL,
    Klasse VARCHAR(15),
    Geburtsdatum DATETIME,
    GU_ID VARCHAR(40),
    Geschlecht SMALLINT,
    DatumBeratung DATETIME,
    DatumRuecklauf DATETIME,
    Matrik_ID INTEGER,
    SPP VARCHAR(1),
    Bilingual VARCHAR(1),
    Latein VARCHAR(1),
    Sportattest VARCHAR(1),
    Kommentar TEXT,
    PruefOrdnung VARCHAR(20),
    EMail VARCHAR(100),
    Beratungslehrer VARCHAR(50),
    Zeitstempel DATETIME,
    Gliederung VARCHAR(3),
    Konfession VARCHAR(2),
    Einsprachler_S1 VARCHAR(1),
    BLL_Art VARCHAR(1),
    BLL_Punkte INTEGER,
    Zulassung VARCHAR(1),
    FS2_SekI_manuell VARCHAR(1),
    PruefPhase VARCHAR(1),
    AnzK_E1 INTEGER,
    AnzK_E2 INTEGER,
    AnzK_Q1 INTEGER,
    AnzK_Q2 INTEGER,
    AnzK_Q3 INTEGER,
    AnzK_Q4 INTEGER,
    AnzS_E1 INTEGER,
    AnzS_E2 INTEGER,
    AnzS_Q1 INTEGER,
    AnzS_Q2 INTEGER,
    AnzS_Q3 INTEGER,
    AnzS_Q4 INTEGER,
    AnzK_Summe VARCHAR(5),
    AnzS_Summe VARCHAR(5)
);

CREATE TABLE ABP_SchuelerFaecher (
    ID INTEGER,
    Schueler_ID INTEGER,
    Fach_ID INTEGER,
    FachKrz VARCHAR(20),
    FS_BeginnJg VARCHAR(2),
    Sprachenfolge VARCHAR(1),
    Kursart_E1 VARCHAR(5),
    Kursart_E2 VARCHAR(5),
    Kursart_Q1 VARCHAR(5),
    Kursart_Q2 VARCHAR(5),
    Kursart_Q3 VARCHAR(5),
    Kursart_Q4 VARCHAR(5),
    Punkte_E1 VARCHAR(2),
    Punkte_E2 VARCHAR(2),
    Punkte_Q1 VARCHAR(2),
    Punkte_Q2 VARCHAR(2),
    Punkte_Q3 VARCHAR(2),
    Punkte_Q4 VARCHAR(2),
    Konflikt_E1 VARCHAR(1),
    Konflikt_E2 VARCHAR(1),
    Konflikt_Q1 VARCHAR(1),
    Konflikt_Q2 VARCHAR(1),
    Konflikt_Q3 VARCHAR(1),
    Konflikt_Q4 VARCHAR(1),
    AbiturFach INTEGER,
    Konflikt_AF VARCHAR(1),
    Bemerkungen VARCHAR(50),
    Sortierung INTEGER,
    Fachgruppe VARCHAR(5),
    Aufgabenfeld INTEGER,
    Aendern_E1 VARCHAR(1),
    Aendern_E2 VARCHAR(1),
    Aendern_Q1 VARCHAR(1),
    Aendern_Q2 VARCHAR(1),
    Aendern_Q3 VARCHAR(1),
    Aendern_Q4 VARCHAR(1),
    Markiert_Q1 VARCHAR(1),
    Markiert_Q2 VARCHAR(1),
    Markiert_Q3 VARCHAR(1),
    Markiert_Q4 VARCHAR(1),
    AbiPruefErgebnis INTEGER,
    MdlPflichtPruefung VARCHAR(1),
    MdlPruefErgebnis INTEGER
);

CREATE TABLE ABP_SchuelerSprachenfolge (
    Schueler_ID INTEGER,
    FachKrz VARCHAR(20),
    StatistikKrz VARCHAR(2),
    Reihenfolge VARCHAR(20),
    JahrgangVon INTEGER,
    AbschnittVon INTEGER
);

CREATE TABLE ABP_SchuelerFehlermeldungen (
    Schueler_ID INTEGER,
    Fehlercode VARCHAR(20),
    Fehlertext TEXT,
    Fehlergruppe VARCHAR(2),
    Sortierung INTEGER
);

CREATE TABLE ABP_SchuelerFaecherSicherung (
    ID INTEGER,
    Schueler_ID INTEGER,
    Fach_ID INTEGER,
    FachKrz VARCHAR(20),
    FS_BeginnJg VARCHAR(2),
    Sprachenfolge VARCHAR(1),
    Kursart_E1 VARCHAR(5),
    Punkte_E1 VARCHAR(2),
    Kursart_E2 VARCHAR(5),
    Punkte_E2 VARCHAR(2),
    Kursart_Q1 VARCHAR(5),
    Punkte_Q1 VARCHAR(2),
    Kursart_Q2 VARCHAR(5),
    Punkte_Q2 VARCHAR(2),
    Kursart_Q3 VARCHAR(5),
    Punkte_Q3 VARCHAR(2),
    Kursart_Q4 VARCHAR(5),
    Punkte_Q4 VARCHAR(2),
    AbiturFach INTEGER,
    Sortierung INTEGER,
    Fachgruppe VARCHAR(5),
    Aufgabenfeld INTEGER,
    Aendern_E1 VARCHAR(2),
    Aendern_E2 VARCHAR(2),
    Aendern_Q1 VARCHAR(2),
    Aendern_Q2 VARCHAR(2),
    Aendern_Q3 VARCHAR(2),
    Aendern_Q4 VARCHAR(2)
);

CREATE TABLE ABP_SchuelerFaecherBasisSicherung (
    ID INTEGER,
    Schueler_ID INTEGER,
    Fach_ID INTEGER,
    FachKrz VARCHAR(20),
    FS_BeginnJg VARCHAR(2),
    Sprachenfolge VARCHAR(1),
    Kursart_E1 VARCHAR(5),
    Punkte_E1 VARCHAR(2),
    Kursart_E2 VARCHAR(5),
    Punkte_E2 VARCHAR(2),
    Kursart_Q1 VARCHAR(5),
    Punkte_Q1 VARCHAR(2),
    Kursart_Q2 VARCHAR(5),
    Punkte_Q2 VARCHAR(2),
    Kursart_Q3 VARCHAR(5),
    Punkte_Q3 VARCHAR(2),
    Kursart_Q4 VARCHAR(5),
    Punkte_Q4 VARCHAR(2),
    AbiturFach INTEGER,
    Sortierung INTEGER,
    Fachgruppe VARCHAR(5),
    Aufgabenfeld INTEGER
);

INSERT INTO ABP_Version (Version) VALUES ('20190324');
