-- A number left behind keeps the series its sale row held, as long as the sale row's (60
-- characters): a series stored before the company settings took only 0 to 999 never makes the
-- deletion of a sale fail. The program stores a series in one form ("1" for "001") and compares
-- series by value, so "001" and "1" of rows written before are one series. Firebird changes a
-- column of a unique constraint only without the constraint: it is made again over the same
-- columns.
ALTER TABLE NFCE_NUMEROS_ABANDONADOS DROP CONSTRAINT UNQ_NFCE_NUMEROS_ABANDONADOS;
ALTER TABLE NFCE_NUMEROS_ABANDONADOS ALTER COLUMN SERIE TYPE VARCHAR(60);
ALTER TABLE NFCE_NUMEROS_ABANDONADOS ADD CONSTRAINT UNQ_NFCE_NUMEROS_ABANDONADOS UNIQUE (EMPRESA, MODELO, SERIE, NUMERO);
