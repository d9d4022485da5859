-- The sentence of a record in use names its uses after one blank: the list began with the two
-- blanks a CHAR separator padded to, and the user read "Registro em uso:   vendas.".
-- This kind of script ends a statement at every line ending in a semicolon (a procedure at its
-- own "END;"), so a block's inner statements share their line with its END.

CREATE OR ALTER PROCEDURE RECUSAR_REGISTRO_EM_USO (ATABELA VARCHAR(63), ACHAVE VARCHAR(40))
AS
DECLARE VARIABLE USO VARCHAR(100);
DECLARE VARIABLE LISTA VARCHAR(2000) = '';
BEGIN
  FOR SELECT DISTINCT DESCRICAO FROM USOS_DO_REGISTRO(:ATABELA, :ACHAVE) INTO :USO
  DO LISTA = IIF(LISTA = '', TRIM(USO), LISTA || ', ' || TRIM(USO));
  IF (LISTA <> '') THEN
    EXCEPTION ZAVO_ERRO 'Registro em uso: ' || LISTA || '.';
END;

COMMIT WORK;
