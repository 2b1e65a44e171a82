/*
 * Folva - municipalities database (COMUNI.FDB beside the program).
 *
 * One table of the Italian municipalities, and of the foreign countries with
 * their Z codes, used to compute, check and decode tax codes and to offer the
 * municipalities of the branch's province (PROV 'QZ'). The program only reads
 * it. Expects a database created with DEFAULT CHARACTER SET UTF8.
 */

/* ------------------------------------------------------------------------
 * COM - one row per municipality.
 *
 * CODCOM is the cadastral code (characters 12-15 of a tax code) and the key.
 * COMUNE is matched exactly, case included, by the tax-code computation.
 * PROV is copied into the member's birth province. CAP, PRETEL and NAZIONE
 * are kept for completeness.
 * ------------------------------------------------------------------------ */
CREATE TABLE COM (
    COMUNE   VARCHAR(36),
    CODCOM   CHAR(4) NOT NULL,
    PROV     CHAR(2),
    CAP      CHAR(5),
    PRETEL   VARCHAR(4),
    NAZIONE  VARCHAR(36),
    CONSTRAINT PK_COM PRIMARY KEY (CODCOM)
);

/* Lookups by name, lists ordered by name, and the municipalities of one
 * province. The key already indexes CODCOM. */
CREATE INDEX IX_COM_COMUNE ON COM (COMUNE);
CREATE INDEX IX_COM_PROV ON COM (PROV);
