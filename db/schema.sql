/*
 * Folva - server database.
 *
 * Creates the tables and sequences of the branch's server database. The
 * script expects a database created with DEFAULT CHARACTER SET UTF8 and
 * contains plain DDL only (no triggers, no procedures): every rule lives in
 * the program or on the web site that shares these tables.
 *
 * Text columns follow one convention: VARCHAR(n) for free text, CHAR(n) for
 * fixed-width codes (the data layer right-trims CHAR values as it reads them).
 * An empty value is always stored as NULL, never as ''.
 */

/* ------------------------------------------------------------------------
 * ISC - the register of members, one row per member.
 *
 * Column order matters: the program reads the members with SELECT * and
 * relies on this order. Only ID is required; it is drawn from GEN_ID_ISC
 * just before a member is inserted (the imports draw it the same way).
 * Coded columns: STATO I/F/Q/X/D, RUOLO TI/TD/NT/ATA/FM, GRADO with CODMAT
 * AAAA/EEEE/MMMM/SSSS (CODMAT 'ATA' marks non-teaching staff), PAGANTE
 * SI/NO, NAS 'N' = hidden. PROV is 'QK' for members inserted by the program.
 * USN and PSW are the member's credentials on the web site: each must be
 * unique among the members that have one. The program writes NULL for a
 * missing credential and a UNIQUE constraint accepts any number of NULLs.
 * The constraint names carry the column, so a refused duplicate can be told
 * apart in the server's message.
 * ------------------------------------------------------------------------ */
CREATE TABLE ISC (
    COGN      VARCHAR(50),
    NOME      VARCHAR(50),
    CF        VARCHAR(50),
    SESSO     CHAR(1),
    NDATA     DATE,
    NCOM      VARCHAR(50),
    NPROV     CHAR(2),
    IND       VARCHAR(80),
    RCOM      VARCHAR(50),
    CAP       CHAR(5),
    RPROV     CHAR(2),
    TEL       VARCHAR(15),
    CELL      VARCHAR(15),
    EMAIL     VARCHAR(50),
    CODMAT    CHAR(4),
    RUOLO     CHAR(4),
    ENTE      VARCHAR(12),
    ISCDATA   DATE,
    MODDATA   DATE,
    MODDATA2  DATE,
    SEDE      VARCHAR(50),
    NOTE      VARCHAR(200),
    SETTORE   VARCHAR(8),
    PROV      CHAR(2),
    STATO     CHAR(1),
    USN       VARCHAR(8),
    PSW       VARCHAR(8),
    ABI       CHAR(2),
    COMUNE    VARCHAR(30),
    L1        VARCHAR(16),
    L2        VARCHAR(16),
    L3        VARCHAR(16),
    L4        VARCHAR(16),
    L5        VARCHAR(16),
    L6        VARCHAR(16),
    L7        VARCHAR(16),
    L8        VARCHAR(16),
    UFF       VARCHAR(50),
    NUM       VARCHAR(10),
    MAT       VARCHAR(20),
    QUALIFICA VARCHAR(40),
    DENSIDI   VARCHAR(200),
    GRADO     VARCHAR(20),
    PAGANTE   CHAR(2),
    NAS       CHAR(1),
    ID        INTEGER NOT NULL,
    CONSTRAINT PK_ISC PRIMARY KEY (ID),
    CONSTRAINT UQ_ISC_USN UNIQUE (USN),
    CONSTRAINT UQ_ISC_PSW UNIQUE (PSW)
);

/* Lists are ordered by surname and first name; the placeholder check looks
 * members up by the same pair. The national import matches members by tax
 * code. */
CREATE INDEX IX_ISC_COGN_NOME ON ISC (COGN, NOME);
CREATE INDEX IX_ISC_CF ON ISC (CF);

CREATE SEQUENCE GEN_ID_ISC;

/* ------------------------------------------------------------------------
 * SCU - the schools of the province.
 *
 * ID is a SMALLINT drawn from GEN_SCU. COD is the school-type code:
 * C comprensivo, S superiore, P paritaria, A CPIA, or NULL. NOME is the
 * school's short name (the alias copied into ISC.SEDE); UFF is the official
 * name as the national database writes it and is what links a member
 * (ISC.UFF) to a school.
 * ------------------------------------------------------------------------ */
CREATE TABLE SCU (
    ID      SMALLINT NOT NULL,
    COD     CHAR(1),
    NOME    VARCHAR(40),
    TIPO    VARCHAR(10),
    UFF     VARCHAR(50),
    COMUNE  VARCHAR(30),
    MAIL    VARCHAR(50),
    PEC     VARCHAR(50),
    IND     VARCHAR(50),
    TEL     VARCHAR(20),
    DS      VARCHAR(50),
    DSREG   VARCHAR(50),
    CONSTRAINT PK_SCU PRIMARY KEY (ID)
);

CREATE SEQUENCE GEN_SCU;

/* ------------------------------------------------------------------------
 * CLA - teaching-subject codes of the ministry's SIDI system.
 *
 * SIDI is typed by the user and is the key on its own; GRA is the grade:
 * '1' first-grade secondary, '2' second-grade secondary, 'T'. DEN is the
 * current SIDI description.
 * ------------------------------------------------------------------------ */
CREATE TABLE CLA (
    SIDI  CHAR(4) NOT NULL,
    GRA   CHAR(1) NOT NULL,
    DEN   VARCHAR(200),
    CONSTRAINT PK_CLA PRIMARY KEY (SIDI)
);

/* ------------------------------------------------------------------------
 * UTN - the users of this program.
 *
 * A user row is addressed by user name and password together. LEV is the
 * role letter: 'A' administrator, 'C' collaborator (any other letter gets
 * the collaborator's restrictions). The widths match the login fields.
 * ------------------------------------------------------------------------ */
CREATE TABLE UTN (
    USN  VARCHAR(8) NOT NULL,
    PSW  VARCHAR(8) NOT NULL,
    LEV  CHAR(1) NOT NULL,
    CONSTRAINT PK_UTN PRIMARY KEY (USN, PSW)
);

/* ------------------------------------------------------------------------
 * LISTEDES - names of the eight mailing lists (member columns L1..L8).
 *
 * Each row is one set of names, keyed by the moment it was created; the
 * program reads the rows oldest first and shows the newest one on the card.
 * ------------------------------------------------------------------------ */
CREATE TABLE LISTEDES (
    DATA   TIMESTAMP NOT NULL,
    L1DES  VARCHAR(32),
    L2DES  VARCHAR(32),
    L3DES  VARCHAR(32),
    L4DES  VARCHAR(32),
    L5DES  VARCHAR(32),
    L6DES  VARCHAR(32),
    L7DES  VARCHAR(32),
    L8DES  VARCHAR(32),
    CONSTRAINT PK_LISTEDES PRIMARY KEY (DATA)
);

/* ------------------------------------------------------------------------
 * MSG - archive of the e-mail messages sent to the members.
 *
 * Rows arrive from the mailing tool outside this program, which only lists
 * and deletes them. MSG is the HTML body (line breaks as <br>), EMAIL the
 * recipients' addresses one per line, ALLEGATO the attachment's content and
 * FILENAME its name (NULL when there is none).
 * ------------------------------------------------------------------------ */
CREATE TABLE MSG (
    ID        INTEGER NOT NULL,
    DATA      TIMESTAMP NOT NULL,
    OGG       VARCHAR(100),
    MSG       BLOB SUB_TYPE TEXT NOT NULL,
    FILENAME  VARCHAR(150),
    EMAIL     BLOB SUB_TYPE TEXT,
    ALLEGATO  BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_MSG PRIMARY KEY (ID)
);

/* ------------------------------------------------------------------------
 * Online polls, shared with the web site.
 *
 * This program defines polls (POLL) and their answers (POLLRIS), keyed from
 * GEN_POLL and GEN_POLLRIS. The web site adds voters (POLLUSER), archive
 * accesses (POLLLOG) and single votes (POLLVOTI) and maintains the counters
 * TOTVOTI, VOTI and VOTI0..VOTI12. No foreign key is declared: the tables
 * are linked by value (ID_POLL -> POLL.ID, ID_RIS -> POLLRIS.ID_RIS,
 * POLLVOTI.ID_ISC -> ISC.ID), and a poll is deleted together with its rows
 * by the program. The numeric GRADO of these tables is the web site's grade
 * number (1 infanzia, 2 elementare, 3 media, 4 superiore, 0 none), not the
 * text grade of ISC.
 * ------------------------------------------------------------------------ */

/* POLL - one row per poll. PUB/VIS are 'SI'/'NO' (NULL until set); NUM is
 * how many answers a member may give (1..10); polls sharing ID_AGG form one
 * group of the voter-by-poll table. */
CREATE TABLE POLL (
    ID         INTEGER NOT NULL,
    TIT        VARCHAR(100) NOT NULL,
    QUE        VARCHAR(300) NOT NULL,
    DATASTART  TIMESTAMP NOT NULL,
    DATAEND    TIMESTAMP NOT NULL,
    PUB        CHAR(2),
    VIS        CHAR(2),
    NUM        SMALLINT,
    TOTVOTI    INTEGER,
    ID_AGG     SMALLINT,
    CONSTRAINT PK_POLL PRIMARY KEY (ID)
);

CREATE SEQUENCE GEN_POLL;

/* POLLRIS - one row per answer. NUM orders the answers within their poll
 * (1..12). The percentage shown beside each answer is computed by the
 * program from VOTI and is not stored. */
CREATE TABLE POLLRIS (
    ID_RIS   INTEGER NOT NULL,
    ID_POLL  INTEGER NOT NULL,
    RIS      VARCHAR(100) NOT NULL,
    VOTI     INTEGER,
    NUM      SMALLINT NOT NULL,
    GRADO    SMALLINT,
    VOTI12   INTEGER,
    VOTI1    INTEGER,
    VOTI2    INTEGER,
    VOTI3    INTEGER,
    VOTI4    INTEGER,
    VOTI0    INTEGER,
    CONSTRAINT PK_POLLRIS PRIMARY KEY (ID_RIS)
);

CREATE INDEX IX_POLLRIS_POLL ON POLLRIS (ID_POLL);

CREATE SEQUENCE GEN_POLLRIS;

/* POLLUSER - one row per member who voted in a poll. The web site uses the
 * same ID_USER for one member across polls, so the pair is the key. */
CREATE TABLE POLLUSER (
    ID_USER  INTEGER NOT NULL,
    ID_POLL  INTEGER NOT NULL,
    COGN     VARCHAR(50),
    NOME     VARCHAR(50),
    USN      VARCHAR(8),
    PSW      VARCHAR(8),
    DATA     TIMESTAMP,
    GRADO    SMALLINT,
    CONSTRAINT PK_POLLUSER PRIMARY KEY (ID_USER, ID_POLL)
);

CREATE INDEX IX_POLLUSER_POLL ON POLLUSER (ID_POLL);

/* POLLLOG - one row per member who looked at a poll's results in the web
 * poll archive; TOTACC counts the accesses. */
CREATE TABLE POLLLOG (
    ID_LOG   INTEGER NOT NULL,
    ID_POLL  INTEGER NOT NULL,
    COGN     VARCHAR(50),
    NOME     VARCHAR(50),
    USN      VARCHAR(8),
    PSW      VARCHAR(8),
    DATA     TIMESTAMP,
    TOTACC   INTEGER,
    GRADO    SMALLINT,
    CONSTRAINT PK_POLLLOG PRIMARY KEY (ID_LOG)
);

CREATE INDEX IX_POLLLOG_POLL ON POLLLOG (ID_POLL);

/* POLLVOTI - one row per single vote: a member allowed several answers has
 * one row per answer given, so the vote is identified by member, poll and
 * answer together. */
CREATE TABLE POLLVOTI (
    ID_ISC   INTEGER NOT NULL,
    ID_POLL  INTEGER NOT NULL,
    ID_RIS   INTEGER NOT NULL,
    GRADO    SMALLINT,
    CONSTRAINT PK_POLLVOTI PRIMARY KEY (ID_ISC, ID_POLL, ID_RIS)
);

CREATE INDEX IX_POLLVOTI_POLL ON POLLVOTI (ID_POLL);
