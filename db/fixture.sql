/*
 * Folva - test fixture of the server database.
 *
 * TEST DATA ONLY. A small, fixed data set that the automated tests build on
 * top of schema.sql; the tests rely on the keys, names and values below, so
 * change a row only together with the tests that use it. The two program
 * users have throw-away passwords and must never reach a real database.
 *
 * Everything is fictitious. The branch's province is Tavrenna, code QZ;
 * members inserted by the program carry PROV 'QK'. Dates are ISO literals.
 */

/* ------------------------------------------------------------------------
 * Program users: one administrator, one collaborator.
 * ------------------------------------------------------------------------ */
INSERT INTO UTN (USN, PSW, LEV) VALUES ('admin', 'test-adm', 'A');
INSERT INTO UTN (USN, PSW, LEV) VALUES ('collab', 'test-col', 'C');

/* ------------------------------------------------------------------------
 * Mailing-list names: an older set and the current one. In the current set
 * list 2 and list 7 have no name.
 * ------------------------------------------------------------------------ */
INSERT INTO LISTEDES (DATA, L1DES, L2DES, L3DES, L4DES, L5DES, L6DES, L7DES, L8DES)
VALUES ('2024-01-10 10:00:00', 'Lista docenti', 'Lista direttivo', 'Lista consiglio', NULL, NULL, NULL, NULL, NULL);
INSERT INTO LISTEDES (DATA, L1DES, L2DES, L3DES, L4DES, L5DES, L6DES, L7DES, L8DES)
VALUES ('2025-09-01 09:30:00', 'Docenti', NULL, 'Consiglio', 'Precari', 'Pensionati', 'Personale ATA', NULL, 'Newsletter');

/* ------------------------------------------------------------------------
 * Schools: every type code (C twice, S, P, A, none). School 3 has a
 * lower-case alias with double quotes.
 * ------------------------------------------------------------------------ */
INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG)
VALUES (1, 'C', 'IC TAVRENNA 1', 'COMPRENS.', 'IST. COMPRENSIVO TAVRENNA PRIMO', 'TAVRENNA',
        'qzic80100a@istruzione.example.org', 'qzic80100a@pec.istruzione.example.org', 'VIA ROMA 10', '0999100100', 'MARIA ROSA VIVALDI', NULL);
INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG)
VALUES (2, 'S', 'LICEO GALILEI', 'LICEO', 'LICEO SCIENTIFICO G. GALILEI', 'TAVRENNA',
        'qzps02000b@istruzione.example.org', 'qzps02000b@pec.istruzione.example.org', 'VIALE EUROPA 5', '0999200200', 'GIULIO BERTOZZI', NULL);
INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG)
VALUES (3, 'P', 'scuola "santa chiara"', 'INFANZIA', 'SCUOLA DELL''INFANZIA PARITARIA SANTA CHIARA', 'MONTEVALLE',
        'santachiara@example.org', NULL, 'PIAZZA DEL DUOMO 2', '0999300300', 'SUOR AGNESE BRUNI', NULL);
INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG)
VALUES (4, 'A', 'CPIA TAVRENNA', 'CPIA', 'CENTRO PROV. ISTRUZIONE ADULTI TAVRENNA', 'SAN FELICE DEL LAGO',
        'qzmm04000c@istruzione.example.org', NULL, 'VIA DEL LAGO 44', '0999400400', NULL, 'NADIA SOLDATI');
INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG)
VALUES (5, NULL, 'ITIS FERMI', 'TECNICO', 'IST. TECNICO INDUSTRIALE E. FERMI', 'BORGO SANT''ELIA',
        'qztf05000d@istruzione.example.org', NULL, 'VIA DELL''ARTIGIANATO 7', '0999500500', 'RENATO POLI', NULL);
INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG)
VALUES (6, 'C', 'IC MONTEVALLE', 'COMPRENS.', 'IST. COMPRENSIVO MONTEVALLE', 'MONTEVALLE',
        'qzic80600e@istruzione.example.org', NULL, 'VIA VERDI 3', '0999600600', 'PAOLO CASADEI', NULL);

/* ------------------------------------------------------------------------
 * Subject codes: four starting with A0, grades 1, 2 and T.
 * ------------------------------------------------------------------------ */
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A022', '1', 'ITALIANO, STORIA, GEOGRAFIA NELLA SCUOLA SECONDARIA DI I GRADO');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A028', '1', 'MATEMATICA E SCIENZE');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('ADMM', '1', 'SOSTEGNO NELLA SCUOLA SECONDARIA DI I GRADO');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A012', '2', 'DISCIPLINE LETTERARIE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A027', '2', 'MATEMATICA E FISICA');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('AB24', '2', 'LINGUE E CULTURE STRANIERE NEGLI ISTITUTI DI ISTRUZIONE DI II GRADO (INGLESE)');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('AAAA', 'T', 'SCUOLA DELL''INFANZIA (POSTO COMUNE)');
INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('EEEE', 'T', 'SCUOLA PRIMARIA (POSTO COMUNE)');

/* ------------------------------------------------------------------------
 * Members 1-13.
 *   1 ROSSI MARIO          I  TI   PRIMARIA   SI   credentials, lists 1 and 3
 *   2 Rossetti Anna        F  TD   SEC. I     NO   credentials, alias still empty
 *   3 rosati giulia        Q  NT   INFANZIA   SI   written in lower case
 *   4 D'ANGELO NICCOLÒ     D  NT   SEC. II    SI   credentials
 *   5 BIANCHI LUCA         X  TI   SEC. II    NO   e-mail with a comma
 *   6 VERDI ELENA          I  ATA  (CODMAT ATA) SI e-mail without @
 *   7 ESPOSITO GIUSEPPE    I  FM   PRIMARIA   --   office in lower case
 *   8 FERRARI CHIARA       -  -    -          --   nothing coded, malformed CF
 *   9 COLOMBO FRANCESCA    I  TI   INFANZIA   SI   credentials, e-mail upper case
 *  10 GALLO ROBERTO        I  TD   SEC. II    SI   office with no school
 *  11 MARINO SOFIA         I  TI   SEC. I     NO   credentials, born abroad
 *  12 DELL'ACQUA PIETRO    I  TI   PRIMARIA   SI   hidden (NAS 'N')
 *  13 (no surname) LUIGI   I  -    -          --
 * Tax codes are correct for the data given, except member 8's.
 * ------------------------------------------------------------------------ */
INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, TEL, CELL, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA, MODDATA2, SEDE, NOTE, SETTORE, PROV, STATO, USN, PSW, ABI, COMUNE,
                 L1, L3, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (1, 'ROSSI', 'MARIO', 'RSSMRA70C15H501K', 'M', '1970-03-15', 'ROMA', 'RM', 'VIA ROMA 1', 'TAVRENNA', '99100', 'QZ',
        '0999123456', '3001234567', 'mario.rossi@example.org',
        'EEEE', 'TI', 'TESORO', '2015-09-01', '2024-12-01', '2025-01-20', 'IC TAVRENNA 1', 'Referente sindacale di sede', 'FOLVA', 'QK', 'I',
        '10482913', '73920155', 'SI', 'TAVRENNA',
        'SI', 'CONSIGLIO', 'IST. COMPRENSIVO TAVRENNA PRIMO', '000101', 'EEEE', 'DOCENTE SCUOLA ELEMENTARE',
        'EEEE SCUOLA PRIMARIA (POSTO COMUNE)', 'PRIMARIA', 'SI');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, CELL, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SETTORE, PROV, STATO, USN, PSW,
                 L1, L4, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (2, 'Rossetti', 'Anna', 'RSSNNA82S42F205G', 'F', '1982-11-02', 'MILANO', 'MI', 'VIA VERDI 12', 'MONTEVALLE', '99020', 'QZ',
        '3002345678', 'anna.rossetti@example.org',
        'MMMM', 'TD', 'TESORO', '2021-10-15', '2024-11-05', 'FOLVA', 'QK', 'F', '20739104', '51836027',
        'si', 'SI', 'IST. COMPRENSIVO MONTEVALLE', '000102', 'A022', 'DOCENTE SCUOLA MEDIA EQUIPARATA',
        'A022 ITALIANO, STORIA, GEOGRAFIA NELLA SCUOLA SECONDARIA DI I GRADO', 'SECONDARIA I GRADO', 'NO');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ISCDATA, SETTORE, PROV, STATO,
                 L5, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (3, 'rosati', 'giulia', 'RSTGLI88E60X001V', 'F', '1988-05-20', 'TAVRENNA', 'QZ', 'via dei platani 4', 'TAVRENNA', '99100', 'QZ',
        'giulia.rosati@example.org',
        'AAAA', 'NT', '2019-01-07', '30', 'QK', 'Q',
        'SI', 'SCUOLA DELL''INFANZIA PARITARIA SANTA CHIARA', '000103', 'AAAA', 'DOCENTE SCUOLA INFANZIA',
        'AAAA SCUOLA DELL''INFANZIA (POSTO COMUNE)', 'INFANZIA', 'SI');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, TEL, EMAIL,
                 CODMAT, RUOLO, ISCDATA, MODDATA2, SEDE, NOTE, SETTORE, PROV, STATO, USN, PSW, COMUNE,
                 L3, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (4, 'D''ANGELO', 'NICCOLÒ', 'DNGNCL75L30F839M', 'M', '1975-07-30', 'NAPOLI', 'NA', 'VIA SANT''ELIA 9', 'BORGO SANT''ELIA', '99030', 'QZ',
        '0999777888', 'niccolo.dangelo@example.org',
        'SSSS', 'NT', '2010-02-01', '2025-03-01', 'LICEO GALILEI', 'Delega consegnata all''ufficio', '30', 'QK', 'D', '41250077', '90113348', 'TAVRENNA',
        'CONSIGLIO', 'LICEO SCIENTIFICO G. GALILEI', '000104', 'A027', 'DOCENTE ISTITUTO SUPERIORE',
        'A027 MATEMATICA E FISICA', 'SECONDARIA II GRADO', 'SI');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SEDE, SETTORE, STATO, ABI, COMUNE,
                 UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (5, 'BIANCHI', 'LUCA', 'BNCLCU65A10D704C', 'M', '1965-01-10', 'FORLÌ', 'FC', 'CORSO ITALIA 100', 'SAN FELICE DEL LAGO', '99010', 'QZ',
        'luca.bianchi@example,org',
        'SSSS', 'TI', 'TESORO', '2001-09-01', '2023-06-30', 'ITIS FERMI', 'FOLVA', 'X', 'SI', 'BORGO SANT''ELIA',
        'IST. TECNICO INDUSTRIALE E. FERMI', '000105', 'A012', 'SUPPLENTE ISTITUTO SUPERIORE',
        'A012 DISCIPLINE LETTERARIE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO', 'SECONDARIA II GRADO', 'NO');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SEDE, SETTORE, PROV, STATO, COMUNE,
                 L6, UFF, NUM, QUALIFICA, PAGANTE)
VALUES (6, 'VERDI', 'ELENA', 'VRDLNE79P49I274W', 'F', '1979-09-09', 'SANT''ANGELO LODIGIANO', 'LO', 'VIA MAZZINI 21', 'TAVRENNA', '99100', 'QZ',
        'elena.verdi.example.org',
        'ATA', 'ATA', 'TESORO', '2012-09-01', '2025-01-20', 'IC TAVRENNA 1', 'FOLVA', 'QK', 'I', 'TAVRENNA',
        'SI', 'IST. COMPRENSIVO TAVRENNA PRIMO', '000106', 'COLLABORATORE SCOLASTICO', 'SI');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV,
                 CODMAT, RUOLO, ISCDATA, PROV, STATO,
                 UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO)
VALUES (7, 'ESPOSITO', 'GIUSEPPE', 'SPSGPP90T31M261U', 'M', '1990-12-31', 'CASTRO', 'LE', 'VIA GARIBALDI 3', 'CÀ DEL BOSCO', '99040', 'QZ',
        'EEEE', 'FM', '2024-10-01', 'QK', 'I',
        'ist. comprensivo tavrenna primo', '000107', 'EEEE', 'DOCENTE SCUOLA ELEMENTARE',
        'EEEE SCUOLA PRIMARIA (POSTO COMUNE)', 'PRIMARIA');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, CELL, EMAIL,
                 ISCDATA, MODDATA2, PROV, QUALIFICA)
VALUES (8, 'FERRARI', 'CHIARA', 'FRRCHR85B68C337', 'F', '1985-02-28', 'CASTRO', 'BG', 'VIA DEI MILLE 8', 'MONTEVALLE', '99020', 'QZ',
        '3008765432', 'chiara.ferrari@example.net',
        '2024-02-29', '2024-02-29', 'QK', 'docente sc. el.');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SEDE, SETTORE, PROV, STATO, USN, PSW, ABI, COMUNE,
                 L1, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (9, 'COLOMBO', 'FRANCESCA', 'CLMFNC72D41X003S', 'F', '1972-04-01', 'MONTEVALLE', 'QZ', 'PIAZZA DELLA REPUBBLICA 1', 'MONTEVALLE', '99020', 'QZ',
        'FRANCESCA.COLOMBO@EXAMPLE.ORG',
        'AAAA', 'TI', 'TESORO', '1998-09-01', '2025-05-10', 'SCUOLA SANTA CHIARA', 'FOLVA', 'QK', 'I', '90555123', '33447120', 'SI', 'MONTEVALLE',
        'SI ', 'SCUOLA DELL''INFANZIA PARITARIA SANTA CHIARA', '000109', 'AAAA', 'DOCENTE SCUOLA INFANZIA',
        'AAAA SCUOLA DELL''INFANZIA (POSTO COMUNE)', 'INFANZIA', 'SI');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SETTORE, STATO,
                 L8, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (10, 'GALLO', 'ROBERTO', 'GLLRRT68H15X005J', 'M', '1968-06-15', 'CÀ DEL BOSCO', 'QZ', 'VIA XX SETTEMBRE 20', 'CÀ DEL BOSCO', '99040', 'QZ',
        'roberto gallo@example.org',
        'SSSS', 'TD', 'TESORO', '2023-09-01', '2024-09-15', 'FOLVA', 'I',
        'SI', 'UFFICIO SCOLASTICO PROVINCIALE', '000110', 'AB24', 'DOCENTE ISTITUTO SUPERIORE',
        'AB24 LINGUE E CULTURE STRANIERE NEGLI ISTITUTI DI ISTRUZIONE DI II GRADO (INGLESE)', 'SECONDARIA II GRADO', 'SI');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SEDE, SETTORE, PROV, STATO, USN, PSW, ABI, COMUNE,
                 L2, L8, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE)
VALUES (11, 'MARINO', 'SOFIA', 'MRNSFO93R45Z112Y', 'F', '1993-10-05', 'GERMANIA', 'EE', 'VIA DEL LAGO 15', 'SAN FELICE DEL LAGO', '99010', 'QZ',
        'sofia.marino@example.org',
        'MMMM', 'TI', 'TESORO', '2020-09-01', '2025-01-21', 'IC MONTEVALLE', 'FOLVA', 'QK', 'I', '11020304', '88776655', 'SI', 'MONTEVALLE',
        'SI', 'SI', 'IST. COMPRENSIVO MONTEVALLE', '000111', 'A028', 'DOCENTE SCUOLA MEDIA EQUIPARATA',
        'A028 MATEMATICA E SCIENZE', 'SECONDARIA I GRADO', 'NO');

INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, EMAIL,
                 CODMAT, RUOLO, ENTE, ISCDATA, MODDATA2, SEDE, SETTORE, PROV, STATO, ABI, COMUNE,
                 L1, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE, NAS)
VALUES (12, 'DELL''ACQUA', 'PIETRO', 'DLLPTR60M08X004X', 'M', '1960-08-08', 'BORGO SANT''ELIA', 'QZ', 'VIA ROMA 88', 'TAVRENNA', '99100', 'QZ',
        'pietro.dellacqua@example.org',
        'EEEE', 'TI', 'TESORO', '1990-09-01', '2022-12-12', 'IC TAVRENNA 1', 'FOLVA', 'QK', 'I', 'SI', 'TAVRENNA',
        'SI', 'IST. COMPRENSIVO TAVRENNA PRIMO', '000112', 'EEEE', 'DOCENTE SCUOLA ELEMENTARE',
        'EEEE SCUOLA PRIMARIA (POSTO COMUNE)', 'PRIMARIA', 'SI', 'N');

INSERT INTO ISC (ID, NOME, SESSO, PROV, STATO, NUM)
VALUES (13, 'LUIGI', 'M', 'QK', 'I', '000113');

/* ------------------------------------------------------------------------
 * E-mail archive: two messages on 14 March 2025, subjects in either case,
 * one with an apostrophe, one with an attachment.
 * ------------------------------------------------------------------------ */
INSERT INTO MSG (ID, DATA, OGG, MSG, FILENAME, EMAIL, ALLEGATO)
VALUES (1, '2025-03-14 09:15:00', 'Convocazione assemblea provinciale',
        'Care colleghe e cari colleghi,<br><br>l''assemblea si terrà il 20 marzo alle 16.<br>Ordine del giorno in allegato.',
        'odg.txt',
        'mario.rossi@example.org' || ASCII_CHAR(10) || 'anna.rossetti@example.org' || ASCII_CHAR(10) || 'sofia.marino@example.org',
        '1. Contratto integrativo' || ASCII_CHAR(10) || '2. Mobilità 2025/26');
INSERT INTO MSG (ID, DATA, OGG, MSG, FILENAME, EMAIL, ALLEGATO)
VALUES (2, '2025-03-14 17:40:00', 'convocazione consiglio provinciale',
        'Il consiglio è convocato per il 21 marzo.', NULL,
        'mario.rossi@example.org' || ASCII_CHAR(10) || 'niccolo.dangelo@example.org', NULL);
INSERT INTO MSG (ID, DATA, OGG, MSG, FILENAME, EMAIL, ALLEGATO)
VALUES (3, '2025-04-02 11:00:00', 'L''assemblea di fine anno',
        'Vi aspettiamo all''assemblea di fine anno.<br>La segreteria', NULL,
        'giulia.rosati@example.org', NULL);
INSERT INTO MSG (ID, DATA, OGG, MSG, FILENAME, EMAIL, ALLEGATO)
VALUES (4, '2025-05-20 08:05:00', 'Mobilità 2025/26: esiti',
        'Sono stati pubblicati gli esiti della mobilità.', NULL,
        'mario.rossi@example.org' || ASCII_CHAR(10) || 'francesca.colombo@example.org' || ASCII_CHAR(10) || 'sofia.marino@example.org', NULL);

/* ------------------------------------------------------------------------
 * Polls.
 *   1 single answer, answers 1-3 with 1, 1 and 2 votes (TOTVOTI 4), ID_AGG 2
 *   2 up to two answers, answers 4-7, three voters, ID_AGG 10
 *   3 no answers, no votes, no aggregation number, flags not set yet
 * Voters keep the member's ID as ID_USER, so members 1 and 2 have a voter
 * row in both polls 1 and 2.
 * ------------------------------------------------------------------------ */
INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND, PUB, VIS, NUM, TOTVOTI, ID_AGG)
VALUES (1, 'Mobilità 2025/26', 'Quale aspetto della mobilità ritieni più urgente?',
        '2025-02-01 08:00:00', '2025-02-28 23:59:00', 'SI', 'NO', 1, 4, 2);
INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND, PUB, VIS, NUM, TOTVOTI, ID_AGG)
VALUES (2, 'Contratto integrativo: priorità', 'Quali priorità per il contratto integrativo? (al massimo due)',
        '2025-03-10 08:00:00', '2025-03-24 20:00:00', 'NO', 'SI', 2, 3, 10);
INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND, PUB, VIS, NUM, TOTVOTI, ID_AGG)
VALUES (3, 'Assemblea di fine anno', 'In quale giorno preferisci l''assemblea di fine anno?',
        '2026-05-15 08:00:00', '2026-06-05 20:00:00', NULL, NULL, 1, 0, NULL);

INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (1, 1, 'Tempi delle domande', 1, 1, NULL, 1, 0, 1, 0, 0, 0);
INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (2, 1, 'Assegnazioni provvisorie', 1, 2, NULL, 0, 0, 0, 1, 0, 0);
INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (3, 1, 'Vincoli triennali', 2, 3, NULL, 1, 1, 0, 0, 1, 0);
INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (4, 2, 'Formazione', 2, 1, NULL, 0, 0, 0, 2, 0, 0);
INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (5, 2, 'Orario di lavoro', 1, 2, NULL, 0, 0, 0, 1, 0, 0);
INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (6, 2, 'Fondo d''istituto', 1, 3, NULL, 1, 0, 1, 0, 0, 0);
INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0)
VALUES (7, 2, 'Sicurezza', 1, 4, NULL, 1, 0, 1, 0, 0, 0);

INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (1, 1, 'ROSSI', 'MARIO', '10482913', '73920155', '2025-02-03 10:12:00', 2);
INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (2, 1, 'Rossetti', 'Anna', '20739104', '51836027', '2025-02-05 18:30:00', 3);
INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (4, 1, 'D''ANGELO', 'NICCOLÒ', '41250077', '90113348', '2025-02-10 07:45:00', 4);
INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (9, 1, 'COLOMBO', 'FRANCESCA', '90555123', '33447120', '2025-02-11 21:00:00', 1);
INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (2, 2, 'Rossetti', 'Anna', '20739104', '51836027', '2025-03-11 09:00:00', 3);
INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (11, 2, 'MARINO', 'SOFIA', '11020304', '88776655', '2025-03-12 12:00:00', 3);
INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO)
VALUES (1, 2, 'ROSSI', 'MARIO', '10482913', '73920155', '2025-03-15 16:20:00', 2);

INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (1, 1, 1, 2);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (2, 1, 2, 3);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (4, 1, 3, 4);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (9, 1, 3, 1);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (2, 2, 4, 3);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (2, 2, 5, 3);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (11, 2, 4, 3);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (1, 2, 6, 2);
INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (1, 2, 7, 2);

INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, DATA, TOTACC, GRADO)
VALUES (1, 2, 'ROSSI', 'MARIO', '10482913', '73920155', '2025-04-01 10:00:00', 3, 2);
INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, DATA, TOTACC, GRADO)
VALUES (2, 2, 'Rossetti', 'Anna', '20739104', '51836027', '2025-04-02 11:00:00', 1, 3);
INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, DATA, TOTACC, GRADO)
VALUES (3, 1, 'D''ANGELO', 'NICCOLÒ', '41250077', '90113348', '2025-03-05 19:00:00', 2, 4);
INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, DATA, TOTACC, GRADO)
VALUES (4, 2, 'MARINO', 'SOFIA', '11020304', '88776655', '2025-04-03 08:30:00', 5, 3);

/* ------------------------------------------------------------------------
 * Sequences: the next key drawn is 101 for members, schools, polls and
 * answers.
 * ------------------------------------------------------------------------ */
ALTER SEQUENCE GEN_ID_ISC RESTART WITH 100;
ALTER SEQUENCE GEN_SCU RESTART WITH 100;
ALTER SEQUENCE GEN_POLL RESTART WITH 100;
ALTER SEQUENCE GEN_POLLRIS RESTART WITH 100;
