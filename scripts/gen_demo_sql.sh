#!/bin/bash
# Writes the demo data set of the server database (db/demo.sql by default):
# 300 fictitious members of the province of Tavrenna (QZ), its schools, the
# SIDI subject codes, the mailing-list names, an e-mail archive and four polls
# with their answers, voters, votes and archive log. No program user is
# written: the set-up creates the first administrator itself.
#
# The output is deterministic (a fixed-seed generator), so running the script
# again gives the same file. It needs only bash and a POSIX awk (mawk will do).
# Municipalities used here must exist in db/comuni_fixture.sql.
#
# Usage: scripts/gen_demo_sql.sh [output.sql]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../db/demo.sql}

read -r -d '' PROGRAM <<'AWK' || true
# ---------------------------------------------------------------- helpers
function rnd(n) {                       # 0 <= result < n (Park-Miller)
    SEED = (SEED * 16807) % 2147483647
    return int(SEED / 2147483647 * n)
}
function pick(arr, n) { return arr[rnd(n) + 1] }
function q(s) {                         # SQL literal, NULL for empty
    if (s == "") return "NULL"
    gsub(/'/, "''", s)
    return "'" s "'"
}
function n0(v) { return v == "" ? "NULL" : v }
function d2(v) { return sprintf("%02d", v) }
function isodate(y, m, d) { return sprintf("%04d-%02d-%02d", y, m, d) }
function lower_ascii(s) { s = tolower(s); gsub(/[^a-z]/, "", s); return s }

# Three-letter part of a tax code (surname, or first name when isname).
function cfpart(s, isname,   i, c, cons, vow) {
    s = toupper(s); cons = ""; vow = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c ~ /[AEIOU]/) vow = vow c
        else if (c ~ /[A-Z]/) cons = cons c
    }
    if (isname && length(cons) >= 4) return substr(cons, 1, 1) substr(cons, 3, 2)
    return substr(cons vow "XXX", 1, 3)
}
function taxcode(cogn, nome, sex, y, m, d, codcom,   s, i, c, p, sum) {
    s = cfpart(cogn, 0) cfpart(nome, 1) d2(y % 100) substr("ABCDEHLMPRST", m, 1) \
        d2(d + (sex == "F" ? 40 : 0)) codcom
    sum = 0
    for (i = 1; i <= 15; i++) {
        c = substr(s, i, 1)
        p = index("0123456789", c)
        if (p) p = p - 1; else p = index("ABCDEFGHIJKLMNOPQRSTUVWXYZ", c) - 1
        if (i % 2) sum += ODD[p + 1]; else sum += p
    }
    return s substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", sum % 26 + 1, 1)
}
# Web credentials made like the program makes them: key digits followed by a
# random number, 8 characters at most; the password a random number. Both
# unique among the members.
function credentials(id,   u, p) {
    do { u = substr(id "" rnd(10000000), 1, 8) } while (u in USED_USN)
    do { p = substr("" rnd(1000000000), 1, 8) } while (p in USED_PSW)
    USED_USN[u] = 1; USED_PSW[p] = 1
    USN = u; PSW = p
}
function gradenum(g) {
    if (g == "INFANZIA") return 1
    if (g == "PRIMARIA") return 2
    if (g == "SECONDARIA I GRADO") return 3
    if (g == "SECONDARIA II GRADO") return 4
    return 0
}
function stamp(y, m, d, h, mi, s) { return sprintf("%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s) }

BEGIN {
    SEED = 20250901
    split("1 0 5 7 9 13 15 17 19 21 2 4 18 20 11 3 6 8 12 14 16 10 22 25 24 23", ODD, " ")

    NM = split("ALESSANDRO ANDREA ANTONIO CARLO CLAUDIO DANIELE DAVIDE EMANUELE ENRICO FABIO " \
               "FEDERICO FRANCESCO GABRIELE GIACOMO GIANLUCA GIORGIO GIOVANNI GIUSEPPE LORENZO LUCA " \
               "LUIGI MARCO MASSIMO MATTEO MAURIZIO MICHELE NICOLA PAOLO PIETRO RICCARDO " \
               "ROBERTO SALVATORE SIMONE STEFANO TOMMASO VINCENZO", MALE, " ")
    NF = split("ALESSANDRA ALICE ANNA ANTONELLA BARBARA BEATRICE CARLA CATERINA CHIARA CINZIA " \
               "CLAUDIA CRISTINA DANIELA DONATELLA ELENA ELISA EMANUELA FEDERICA FRANCESCA GABRIELLA " \
               "GIORGIA GIOVANNA GIULIA ILARIA IRENE LAURA LUCIA LUISA MARIA MARINA " \
               "MARTA MICHELA MONICA NADIA PAOLA PATRIZIA ROBERTA ROSA SABRINA SARA " \
               "SERENA SILVIA SIMONA SOFIA STEFANIA TERESA VALENTINA VALERIA VERONICA VITTORIA", FEMALE, " ")
    NS = split("ROSSI|RUSSO|FERRARI|ESPOSITO|BIANCHI|ROMANO|COLOMBO|RICCI|MARINO|GRECO|" \
               "BRUNO|GALLO|CONTI|DE LUCA|MANCINI|COSTA|GIORDANO|RIZZO|LOMBARDI|MORETTI|" \
               "BARBIERI|FONTANA|SANTORO|MARIANI|RINALDI|CARUSO|FERRARA|GALLI|MARTINI|LEONE|" \
               "LONGO|GENTILE|MARTINELLI|VITALE|LOMBARDO|SERRA|COPPOLA|DE SANTIS|D'ANGELO|MARCHETTI|" \
               "PARISI|VILLA|CONTE|FERRARO|FERRI|FABBRI|BIANCO|MARINI|GRASSO|VALENTINI|" \
               "MESSINA|SALA|D'AMICO|DELL'ORTO|GATTI|PELLEGRINI|PALUMBO|SANNA|FARINA|RIVA|" \
               "MONTI|CATTANEO|MORELLI|AMATO|SILVESTRI|MAZZA|TESTA|D'ALESSANDRO|LO PRESTI|GRASSI|" \
               "PELLEGRINO|CARBONE|GIULIANI|BENEDETTI|BARONE|ROSSETTI|CAPUTO|MONTANARI|GUERRA|PALMIERI", SUR, "|")
    NST = split("VIA ROMA|VIA GARIBALDI|CORSO ITALIA|VIA DANTE ALIGHIERI|PIAZZA DELLA REPUBBLICA|" \
                "VIA DEI MILLE|VIALE EUROPA|VIA MATTEOTTI|VIA XX SETTEMBRE|VIA DELL'ARTIGIANATO|" \
                "VIA MAZZINI|VIA VERDI|VIA DEL LAGO|VIA SANT'ELIA|VIA DEI PLATANI", STREET, "|")

    # Municipalities of the province (QZ): name, cadastral code, postcode.
    NQ = split("TAVRENNA|X001|99100;SAN FELICE DEL LAGO|X002|99010;MONTEVALLE|X003|99020;" \
               "BORGO SANT'ELIA|X004|99030;CÀ DEL BOSCO|X005|99040", QZ, ";")
    # Birth places outside the province: name, code, province.
    NB = split("ROMA|H501|RM;MILANO|F205|MI;NAPOLI|F839|NA;TORINO|L219|TO;BOLOGNA|A944|BO;" \
               "FIRENZE|D612|FI;L'AQUILA|A345|AQ;FORLÌ|D704|FC;CANTÙ|B639|CO;NARDÒ|F842|LE;" \
               "REGGIO NELL'EMILIA|H223|RE;CASTRO|C337|BG;CASTRO|M261|LE;" \
               "SANT'ANGELO LODIGIANO|I274|LO;SAN DONÀ DI PIAVE|H823|VE;GERMANIA|Z112|EE", BIRTH, ";")

    print "/*"
    print " * Folva - demo data set of the server database."
    print " *"
    print " * Generated by scripts/gen_demo_sql.sh: edit the generator, not this file."
    print " * Every person, school, address and number here is fictitious; the province"
    print " * of Tavrenna (QZ) and its municipalities (cadastral codes X001-X005) do not"
    print " * exist. No program user is created: the set-up adds the first administrator."
    print " */"
    print ""

    schools(); subjects(); lists(); members(); messages(); polls()

    print ""
    print "/* Sequences continue after the demo keys. */"
    print "ALTER SEQUENCE GEN_ID_ISC RESTART WITH 1000;"
    print "ALTER SEQUENCE GEN_SCU RESTART WITH 100;"
    print "ALTER SEQUENCE GEN_POLL RESTART WITH 100;"
    print "ALTER SEQUENCE GEN_POLLRIS RESTART WITH 1000;"
}

# ---------------------------------------------------------------- schools
function schools(   n, i, f, mec, comu) {
    # COD|NOME|TIPO|UFF|municipality index|head teacher|acting head
    n = split("C|IC TAVRENNA 1|COMPRENS.|IST. COMPRENSIVO TAVRENNA PRIMO|1|MARIA ROSA VIVALDI|;" \
              "C|IC TAVRENNA 2|COMPRENS.|IST. COMPRENSIVO TAVRENNA SECONDO|1|GIORGIO ARTUSI|;" \
              "C|IC TAVRENNA 3|COMPRENS.|IST. COMPRENSIVO TAVRENNA TERZO|1|ELISA MONTORSI|;" \
              "C|IC TAVRENNA 4 \"RODARI\"|COMPRENS.|IST. COMPRENSIVO G. RODARI TAVRENNA|1||GIORGIO ARTUSI;" \
              "C|IC SAN FELICE|COMPRENS.|IST. COMPRENSIVO SAN FELICE DEL LAGO|2|LUCIA FERRANTI|;" \
              "C|IC MONTEVALLE|COMPRENS.|IST. COMPRENSIVO MONTEVALLE|3|PAOLO CASADEI|;" \
              "C|IC BORGO SANT'ELIA|COMPRENS.|IST. COMPRENSIVO BORGO SANT'ELIA|4|ANNA DEL VECCHIO|;" \
              "C|IC CÀ DEL BOSCO|COMPRENS.|IST. COMPRENSIVO CÀ DEL BOSCO|5||PAOLO CASADEI;" \
              "C|IC MONTEVALLE ALTA|COMPRENS.|IST. COMPRENSIVO MONTEVALLE ALTA|3|SERGIO BALDINI|;" \
              "C|IC DON MILANI|COMPRENS.|IST. COMPRENSIVO DON L. MILANI TAVRENNA|1|CARLA ZANETTI|;" \
              "C|IC SAN FELICE NORD|COMPRENS.|IST. COMPRENSIVO SAN FELICE NORD|2|MARCO RIGHETTI|;" \
              "C|IC LAGO|COMPRENS.|IST. COMPRENSIVO DEL LAGO|2|FRANCA ORSINI|;" \
              "S|LICEO CLASSICO MANZONI|LICEO|LICEO CLASSICO A. MANZONI|1|GIULIO BERTOZZI|;" \
              "S|LICEO SCIENTIFICO GALILEI|LICEO|LICEO SCIENTIFICO G. GALILEI|1|ROSSANA TREVI|;" \
              "S|LICEO ARTISTICO MODIGLIANI|LICEO|LICEO ARTISTICO A. MODIGLIANI|1|ENZO MARCHI|;" \
              "S|LICEO LINGUISTICO DELEDDA|LICEO|LICEO LINGUISTICO G. DELEDDA|3|SILVIA GUIDI|;" \
              "S|ITIS FERMI|TECNICO|IST. TECNICO INDUSTRIALE E. FERMI|1|RENATO POLI|;" \
              "S|ITC EINAUDI|TECNICO|IST. TECNICO ECONOMICO L. EINAUDI|1|MARTA GIORGI|;" \
              "S|ITG PALLADIO|TECNICO|IST. TECNICO PER GEOMETRI A. PALLADIO|4|DARIO FONTI|;" \
              "S|IPSIA MARCONI|PROFESS.|IST. PROFESSIONALE G. MARCONI|2|ORNELLA PIVA|;" \
              "S|IPSSAR ARTUSI|PROFESS.|IST. PROF. ALBERGHIERO P. ARTUSI|5|FABIO MANNI|;" \
              "S|IIS LEOPARDI|IIS|IST. ISTRUZIONE SUPERIORE G. LEOPARDI|3|TERESA ALBANI|;" \
              "S|IIS DEL LAGO|IIS|IST. ISTRUZIONE SUPERIORE DEL LAGO|2||RENATO POLI;" \
              "S|ITA SERENI|TECNICO|IST. TECNICO AGRARIO E. SERENI|5|LUCA BENINI|;" \
              "P|SCUOLA SANTA CHIARA|INFANZIA|SCUOLA DELL'INFANZIA PARITARIA SANTA CHIARA|1|SUOR AGNESE BRUNI|;" \
              "P|SCUOLA SAN GIUSEPPE|PRIMARIA|SCUOLA PRIMARIA PARITARIA SAN GIUSEPPE|3|DON CARLO VITTI|;" \
              "P|SCUOLA MARIA AUSILIATRICE|INFANZIA|SCUOLA INFANZIA PAR. MARIA AUSILIATRICE|4|ROSA CALDERONI|;" \
              "P|ISTITUTO SACRO CUORE|LICEO|LICEO PARITARIO SACRO CUORE|1|PIETRO LANDI|;" \
              "A|CPIA TAVRENNA|CPIA|CENTRO PROV. ISTRUZIONE ADULTI TAVRENNA|1|NADIA SOLDATI|;" \
              "A|CPIA MONTEVALLE|CPIA|CPIA SEDE ASSOCIATA MONTEVALLE|3||NADIA SOLDATI", SC, ";")
    print "/* Schools of the province. */"
    for (i = 1; i <= n; i++) {
        split(SC[i], f, "|")
        split(QZ[f[5]], comu, "|")
        # Ministry-style school code: province, type, number, check letter.
        mec = sprintf("QZ%s8%02d00%s", (f[1] == "C" ? "IC" : f[1] == "S" ? "IS" : f[1] == "P" ? "1A" : "MM"), i, substr("ABCDEFGHLMNPQRSTUVZ", i % 19 + 1, 1))
        SCU_COD[i] = f[1]; SCU_NOME[i] = f[2]; SCU_UFF[i] = f[4]; SCU_COM[i] = comu[1]
        printf "INSERT INTO SCU (ID, COD, NOME, TIPO, UFF, COMUNE, MAIL, PEC, IND, TEL, DS, DSREG) VALUES (%d, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s);\n", \
            i, q(f[1]), q(f[2]), q(f[3]), q(f[4]), q(comu[1]), \
            q(tolower(mec) "@istruzione.example.org"), q(tolower(mec) "@pec.istruzione.example.org"), \
            q(pick(STREET, NST) " " (rnd(120) + 1)), q("0999" (100000 + rnd(900000))), q(f[6]), q(f[7])
    }
    NSCU = n
    print ""
}

# ---------------------------------------------------------------- subject codes
function subjects(   n, i, f) {
    n = split("A001|1|ARTE E IMMAGINE NELLA SCUOLA SECONDARIA DI I GRADO;" \
              "A022|1|ITALIANO, STORIA, GEOGRAFIA NELLA SCUOLA SECONDARIA DI I GRADO;" \
              "A028|1|MATEMATICA E SCIENZE;" \
              "A030|1|MUSICA NELLA SCUOLA SECONDARIA DI I GRADO;" \
              "A049|1|SCIENZE MOTORIE E SPORTIVE NELLA SCUOLA SECONDARIA DI I GRADO;" \
              "A060|1|TECNOLOGIA NELLA SCUOLA SECONDARIA DI I GRADO;" \
              "AA25|1|LINGUA INGLESE E SECONDA LINGUA COMUNITARIA NELLA SCUOLA SECONDARIA I GRADO (FRANCESE);" \
              "AB25|1|LINGUA INGLESE E SECONDA LINGUA COMUNITARIA NELLA SCUOLA SECONDARIA I GRADO (INGLESE);" \
              "AC25|1|LINGUA INGLESE E SECONDA LINGUA COMUNITARIA NELLA SCUOLA SECONDARIA I GRADO (SPAGNOLO);" \
              "AJ56|1|STRUMENTO MUSICALE NELLA SCUOLA SECONDARIA DI I GRADO (PIANOFORTE);" \
              "ADMM|1|SOSTEGNO NELLA SCUOLA SECONDARIA DI I GRADO;" \
              "A008|2|DISCIPLINE GEOMETRICHE, ARCHITETTURA, DESIGN D'ARREDAMENTO E SCENOTECNICA;" \
              "A011|2|DISCIPLINE LETTERARIE E LATINO;" \
              "A012|2|DISCIPLINE LETTERARIE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO;" \
              "A013|2|DISCIPLINE LETTERARIE, LATINO E GRECO;" \
              "A017|2|DISEGNO E STORIA DELL'ARTE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO;" \
              "A018|2|FILOSOFIA E SCIENZE UMANE;" \
              "A019|2|FILOSOFIA E STORIA;" \
              "A020|2|FISICA;" \
              "A021|2|GEOGRAFIA;" \
              "A026|2|MATEMATICA;" \
              "A027|2|MATEMATICA E FISICA;" \
              "A034|2|SCIENZE E TECNOLOGIE CHIMICHE;" \
              "A037|2|SCIENZE E TECNOLOGIE DELLE COSTRUZIONI, TECNOLOGIE E TECNICHE DI RAPPRESENTAZIONE GRAFICA;" \
              "A040|2|SCIENZE E TECNOLOGIE ELETTRICHE ED ELETTRONICHE;" \
              "A041|2|SCIENZE E TECNOLOGIE INFORMATICHE;" \
              "A042|2|SCIENZE E TECNOLOGIE MECCANICHE;" \
              "A045|2|SCIENZE ECONOMICO-AZIENDALI;" \
              "A046|2|SCIENZE GIURIDICO-ECONOMICHE;" \
              "A048|2|SCIENZE MOTORIE E SPORTIVE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO;" \
              "A050|2|SCIENZE NATURALI, CHIMICHE E BIOLOGICHE;" \
              "A054|2|STORIA DELL'ARTE;" \
              "AA24|2|LINGUE E CULTURE STRANIERE NEGLI ISTITUTI DI ISTRUZIONE DI II GRADO (FRANCESE);" \
              "AB24|2|LINGUE E CULTURE STRANIERE NEGLI ISTITUTI DI ISTRUZIONE DI II GRADO (INGLESE);" \
              "B003|2|LABORATORI DI FISICA;" \
              "B016|2|LABORATORI DI SCIENZE E TECNOLOGIE INFORMATICHE;" \
              "B017|2|LABORATORI DI SCIENZE E TECNOLOGIE MECCANICHE;" \
              "ADSS|2|SOSTEGNO NELLA SCUOLA SECONDARIA DI II GRADO;" \
              "A023|T|LINGUA ITALIANA PER DISCENTI DI LINGUA STRANIERA (ALUNNI STRANIERI);" \
              "AAAA|T|SCUOLA DELL'INFANZIA (POSTO COMUNE);" \
              "EEEE|T|SCUOLA PRIMARIA (POSTO COMUNE);" \
              "ADAA|T|SOSTEGNO NELLA SCUOLA DELL'INFANZIA;" \
              "ADEE|T|SOSTEGNO NELLA SCUOLA PRIMARIA", CL, ";")
    print "/* Teaching-subject codes (SIDI). */"
    N1 = 0; N2 = 0
    for (i = 1; i <= n; i++) {
        split(CL[i], f, "|")
        CLA_DEN[f[1]] = f[3]
        if (f[2] == "1") CLA1[++N1] = f[1]
        if (f[2] == "2") CLA2[++N2] = f[1]
        printf "INSERT INTO CLA (SIDI, GRA, DEN) VALUES (%s, %s, %s);\n", q(f[1]), q(f[2]), q(f[3])
    }
    print ""
}

# ---------------------------------------------------------------- list names
function lists() {
    print "/* Names of the mailing lists. */"
    print "INSERT INTO LISTEDES (DATA, L1DES, L2DES, L3DES, L4DES, L5DES, L6DES, L7DES, L8DES) VALUES " \
          "('2025-09-01 09:30:00', 'Docenti', 'Consiglio provinciale', 'RSU', 'Precari', " \
          "'Pensionati', 'Personale ATA', 'Dirigenti sindacali', 'Newsletter');"
    print ""
}

# ---------------------------------------------------------------- members
function members(   id, r, sex, nome, cogn, y, m, d, b, f, ncom, nprov, codcom, res, rcom, cap, \
                    ruolo, ente, settore, abi, grado, codmat, stato, pagante, nas, sc, sede, uff, comune, \
                    mat, densidi, qual, email, tel, cell, usn, psw, prov, l, k, note, iscdata, moddata, moddata2, num, cf, dom) {
    print "/* Members. */"
    NISC = 300
    for (id = 1; id <= NISC; id++) {
        sex = rnd(100) < 72 ? "F" : "M"
        nome = sex == "F" ? pick(FEMALE, NF) : pick(MALE, NM)
        cogn = pick(SUR, NS)
        y = 1960 + rnd(38); m = rnd(12) + 1; d = rnd(28) + 1
        if (rnd(100) < 55) {
            split(QZ[rnd(NQ) + 1], f, "|"); ncom = f[1]; codcom = f[2]; nprov = "QZ"
        } else {
            split(BIRTH[rnd(NB) + 1], f, "|"); ncom = f[1]; codcom = f[2]; nprov = f[3]
        }
        cf = taxcode(cogn, nome, sex, y, m, d, codcom)
        split(QZ[rnd(NQ) + 1], res, "|"); rcom = res[1]; cap = res[3]

        r = rnd(100)
        ruolo = r < 55 ? "TI" : r < 75 ? "TD" : r < 80 ? "NT" : r < 90 ? "ATA" : r < 94 ? "FM" : ""
        r = rnd(100)
        stato = r < 75 ? "I" : r < 80 ? "F" : r < 87 ? "Q" : r < 95 ? "X" : r < 98 ? "D" : ""
        if (stato == "D") ruolo = "NT"
        ente = ""; settore = ""; abi = ""
        if (ruolo == "TI") { ente = "TESORO"; settore = "FOLVA"; abi = "SI" }
        else if (ruolo == "TD" || ruolo == "ATA") { ente = "TESORO"; settore = "FOLVA" }
        else if (ruolo == "NT") settore = "30"

        mat = ""; densidi = ""
        if (ruolo == "ATA") {
            grado = ""; codmat = "ATA"
            qual = rnd(2) ? "COLLABORATORE SCOLASTICO" : "ASSISTENTE AMMINISTRATIVO"
            sc = rnd(NSCU) + 1
        } else {
            r = rnd(100)
            if (r < 20)      { grado = "INFANZIA"; codmat = "AAAA"; mat = "AAAA"; qual = "DOCENTE SCUOLA INFANZIA" }
            else if (r < 50) { grado = "PRIMARIA"; codmat = "EEEE"; mat = "EEEE"; qual = "DOCENTE SCUOLA ELEMENTARE" }
            else if (r < 72) { grado = "SECONDARIA I GRADO"; codmat = "MMMM"; mat = CLA1[rnd(N1) + 1]; qual = "DOCENTE SCUOLA MEDIA EQUIPARATA" }
            else if (r < 97) { grado = "SECONDARIA II GRADO"; codmat = "SSSS"; mat = CLA2[rnd(N2) + 1]
                               qual = ruolo == "TD" ? "SUPPLENTE ISTITUTO SUPERIORE" : "DOCENTE ISTITUTO SUPERIORE" }
            else             { grado = ""; codmat = ""; qual = "" }
            if (mat != "") densidi = mat " " CLA_DEN[mat]
            # Comprehensive and private schools for the first grades, the
            # upper schools and adult centres for the second grade.
            do { sc = rnd(NSCU) + 1 } while ((grado == "SECONDARIA II GRADO") != (SCU_COD[sc] == "S" || SCU_COD[sc] == "A"))
        }
        sede = SCU_NOME[sc]; uff = SCU_UFF[sc]; comune = SCU_COM[sc]
        if (rnd(100) < 6) { sede = ""; comune = "" }          # still to be matched
        if (rnd(100) < 3) { uff = "UFFICIO SCOLASTICO PROVINCIALE"; sede = ""; comune = "" }
        if (rnd(100) < 3) { mat = ""; densidi = "" }

        r = rnd(100)
        pagante = stato == "X" ? "NO" : r < 72 ? "SI" : r < 96 ? "NO" : ""
        nas = rnd(100) < 3 ? "N" : ""

        dom = rnd(3) == 0 ? "example.com" : rnd(2) ? "example.org" : "example.net"
        r = rnd(100)
        email = r < 5 ? "" : lower_ascii(nome) "." lower_ascii(cogn) (rnd(3) == 0 ? rnd(90) + 10 : "") "@" dom
        if (r >= 5 && r < 7) sub(/@/, ".", email)             # typed without the at sign
        if (r == 7) sub(/\./, ",", email)                      # a comma for a dot
        tel = rnd(100) < 40 ? "0999" (100000 + rnd(900000)) : ""
        cell = rnd(100) < 85 ? "300" (1000000 + rnd(9000000)) : ""

        usn = ""; psw = ""
        if (stato != "X" && rnd(100) < 70) { credentials(id); usn = USN; psw = PSW }

        for (k = 1; k <= 8; k++) l[k] = ""
        if (ruolo != "ATA" && stato != "X" && rnd(100) < 60) l[1] = "SI"
        if (rnd(100) < 6) l[2] = "SI"
        if (rnd(100) < 8) l[3] = "RSU"
        if (ruolo == "TD" && rnd(100) < 70) l[4] = "SI"
        if (stato == "Q") l[5] = "SI"
        if (ruolo == "ATA" && rnd(100) < 80) l[6] = "SI"
        if (rnd(100) < 4) l[7] = "SI"
        if (usn != "" && rnd(100) < 50) l[8] = "SI"

        prov = rnd(100) < 85 ? "QK" : ""
        iscdata = isodate(2000 + rnd(25), rnd(12) + 1, rnd(28) + 1)
        moddata = rnd(100) < 30 ? isodate(2024 + rnd(2), rnd(12) + 1, rnd(28) + 1) : ""
        moddata2 = rnd(100) < 90 ? isodate(2023 + rnd(3), rnd(12) + 1, rnd(28) + 1) : ""
        num = sprintf("%06d", 100000 + id * 7)
        note = ""
        r = rnd(100)
        if (r < 3) note = "Trasferimento richiesto per il prossimo anno."
        else if (r < 6) note = "Contattare per rinnovo delega."
        else if (r < 8) note = "Quota versata in contanti in sede."

        ISC_COGN[id] = cogn; ISC_NOME[id] = nome; ISC_USN[id] = usn; ISC_PSW[id] = psw
        ISC_GRADO[id] = gradenum(grado)

        printf "INSERT INTO ISC (COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, TEL, CELL, EMAIL, CODMAT, RUOLO, ENTE, ISCDATA, MODDATA, MODDATA2, SEDE, NOTE, SETTORE, PROV, STATO, USN, PSW, ABI, COMUNE, L1, L2, L3, L4, L5, L6, L7, L8, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE, NAS, ID) VALUES ("
        printf "%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, ", \
            q(cogn), q(nome), q(cf), q(sex), q(isodate(y, m, d)), q(ncom), q(nprov), \
            q(pick(STREET, NST) " " (rnd(150) + 1)), q(rcom), q(cap), q("QZ"), q(tel), q(cell), q(email), \
            q(codmat), q(ruolo), q(ente), q(iscdata), q(moddata), q(moddata2), q(sede), q(note), q(settore), \
            q(prov), q(stato), q(usn), q(psw), q(abi), q(comune)
        printf "%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %d);\n", \
            q(l[1]), q(l[2]), q(l[3]), q(l[4]), q(l[5]), q(l[6]), q(l[7]), q(l[8]), \
            q(uff), q(num), q(mat), q(qual), q(densidi), q(grado), q(pagante), q(nas), id
    }
    print ""
}

# ---------------------------------------------------------------- e-mail archive
function messages(   n, i, f, k, id, rcpt, body, y, m, d, att, cnt) {
    n = split("Convocazione assemblea sindacale provinciale|Mobilità 2025/26: scadenze e consulenza|" \
              "Graduatorie interne d'istituto|Rinnovo del contratto: le novità|" \
              "Corso di formazione sulla sicurezza|Ricostruzione di carriera: sportello in sede|" \
              "Elezioni RSU: candidature|Supplenze: incontro informativo per i precari|" \
              "Pensioni 2026: domande entro il 31 ottobre|Assemblea del personale ATA|" \
              "Newsletter di settembre|Newsletter di ottobre|Nuovi orari della sede di Tavrenna|" \
              "Permessi per il diritto allo studio|convocazione consiglio provinciale|" \
              "Esiti del sondaggio sulla mobilità|Sportello fiscale: 730 precompilato|" \
              "Concorso ordinario: corso di preparazione|L'assemblea di fine anno|Auguri di buone feste", SUBJ, "|")
    print "/* Archived e-mail messages. */"
    for (i = 1; i <= n; i++) {
        y = 2025; m = 1 + int((i - 1) * 12 / n); d = 1 + rnd(28)
        if (i == 2) { m = MONTH_OF_1; d = DAY_OF_1 }          # two messages on one day
        if (i == 1) { MONTH_OF_1 = m; DAY_OF_1 = d }
        rcpt = ""; cnt = 3 + rnd(12)
        for (k = 0; k < cnt; k++) {
            id = rnd(NISC) + 1
            rcpt = rcpt (rcpt == "" ? "" : "' || ASCII_CHAR(10) || '") lower_ascii(ISC_NOME[id]) "." lower_ascii(ISC_COGN[id]) "@example.org"
        }
        body = "Care colleghe e cari colleghi,<br><br>di seguito le informazioni su: " SUBJ[i] ".<br>" \
               "Per informazioni rivolgetevi alla segreteria provinciale.<br><br>La segreteria Folva di Tavrenna"
        att = (i % 5 == 0)
        gsub(/'/, "''", body)
        printf "INSERT INTO MSG (ID, DATA, OGG, MSG, FILENAME, EMAIL, ALLEGATO) VALUES (%d, '%s', %s, '%s', %s, '%s', %s);\n", \
            i, stamp(y, m, d, 8 + rnd(10), rnd(60), rnd(60)), q(SUBJ[i]), body, \
            att ? q("circolare_" i ".txt") : "NULL", rcpt, \
            att ? q("Circolare n. " i " - testo allegato alla comunicazione.") : "NULL"
    }
    print ""
}

# ---------------------------------------------------------------- polls
function polls(   np, i, f, nr, j, a, ris, id, voter, k, nans, chosen, g, ridx, logid, datastr, day) {
    # title|question|start|end|PUB|VIS|NUM|ID_AGG|answers separated by ~
    np = split("Mobilità 2025/26|Quale aspetto della mobilità ritieni più urgente da discutere?|2025-02-01 08:00:00|2025-02-28 23:59:00|NO|SI|1|1|Tempi delle domande~Assegnazioni provvisorie~Vincoli triennali~Informazione alle scuole;" \
               "Contratto integrativo provinciale|Approvi l'ipotesi di contratto integrativo provinciale?|2025-03-10 08:00:00|2025-03-24 20:00:00|NO|SI|1|1|Sì~No~Mi astengo;" \
               "Formazione in servizio: temi preferiti|Quali temi di formazione ti interessano? (massimo tre risposte)|2025-04-01 08:00:00|2025-04-30 23:59:00|NO|SI|3|2|Didattica digitale~Inclusione e sostegno~Valutazione~Sicurezza~Normativa scolastica~Lingue straniere;" \
               "Assemblea di fine anno|In quale giorno preferisci l'assemblea di fine anno?|2025-05-15 08:00:00|2025-06-05 20:00:00|SI|NO|1||Martedì pomeriggio~Giovedì pomeriggio~Sabato mattina", PL, ";")
    print "/* Polls, answers, voters, votes and archive log (as the web site writes them). */"
    nr = 0; logid = 0
    for (i = 1; i <= np; i++) {
        split(PL[i], f, "|")
        a = split(f[9], ris, "~")
        for (j = 1; j <= a; j++) {
            RID[i, j] = nr + j
            VOTI[i, j] = 0; for (g = 0; g <= 4; g++) VG[i, j, g] = 0
        }
        NANS[i] = a; FIRST[i] = nr
        nr += a
        TOT[i] = 0
        # Voters: members with web credentials, about half of them.
        day = substr(f[3], 1, 10)
        for (voter = 1; voter <= NISC; voter++) {
            if (ISC_USN[voter] == "" || rnd(100) >= 45) continue
            TOT[i]++
            nans = f[7] == 1 ? 1 : 1 + rnd(f[7])
            for (k = 1; k <= a; k++) chosen[k] = 0
            for (k = 1; k <= nans; k++) {
                # Each poll has a favourite answer, so the charts show a winner.
                do { ridx = rnd(100) < 30 ? i % a + 1 : rnd(a) + 1 } while (chosen[ridx])
                chosen[ridx] = 1
            }
            g = ISC_GRADO[voter]
            for (k = 1; k <= a; k++) if (chosen[k]) {
                VOTI[i, k]++; VG[i, k, g]++
                VOTE[++NVOTE] = sprintf("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (%d, %d, %d, %d);", voter, i, RID[i, k], g)
            }
            datastr = sprintf("%s %02d:%02d:%02d", substr(day, 1, 8) sprintf("%02d", substr(day, 9, 2) + rnd(10)), 8 + rnd(12), rnd(60), rnd(60))
            USER[++NUSER] = sprintf("INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA, GRADO) VALUES (%d, %d, %s, %s, %s, %s, '%s', %d);", \
                voter, i, q(ISC_COGN[voter]), q(ISC_NOME[voter]), q(ISC_USN[voter]), q(ISC_PSW[voter]), datastr, g)
            if (f[6] == "SI" && rnd(100) < 30) {
                LOG[++NLOG] = sprintf("INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, DATA, TOTACC, GRADO) VALUES (%d, %d, %s, %s, %s, %s, '%s', %d, %d);", \
                    ++logid, i, q(ISC_COGN[voter]), q(ISC_NOME[voter]), q(ISC_USN[voter]), q(ISC_PSW[voter]), \
                    sprintf("%s 18:%02d:00", substr(f[4], 1, 10), rnd(60)), 1 + rnd(6), g)
            }
        }
        printf "INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND, PUB, VIS, NUM, TOTVOTI, ID_AGG) VALUES (%d, %s, %s, '%s', '%s', %s, %s, %d, %d, %s);\n", \
            i, q(f[1]), q(f[2]), f[3], f[4], q(f[5]), q(f[6]), f[7], TOT[i], n0(f[8])
        for (j = 1; j <= a; j++)
            printf "INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0) VALUES (%d, %d, %s, %d, %d, NULL, %d, %d, %d, %d, %d, %d);\n", \
                RID[i, j], i, q(ris[j]), VOTI[i, j], j, VG[i, j, 1] + VG[i, j, 2], VG[i, j, 1], VG[i, j, 2], VG[i, j, 3], VG[i, j, 4], VG[i, j, 0]
    }
    for (k = 1; k <= NUSER; k++) print USER[k]
    for (k = 1; k <= NVOTE; k++) print VOTE[k]
    for (k = 1; k <= NLOG; k++) print LOG[k]
}
AWK

awk "$PROGRAM" > "$out"
echo "Scritto $out"
