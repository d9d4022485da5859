-- A user deleted takes his rights with him. Until now deleting a user in "Usuários" removed only
-- his CAD_USUARIO row; his PERMISSAO_USUARIO rows stayed, and a new user given the same code
-- would have found them. The rights left behind by users deleted before this version go now, and
-- from now on the deletion of a user removes his rights in the same transaction, whatever path
-- deletes him.
DELETE FROM PERMISSAO_USUARIO P
WHERE P.IDUSUARIO IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM CAD_USUARIO U WHERE U.CODIGO = P.IDUSUARIO);

COMMIT WORK;

RECREATE TRIGGER CAD_USUARIO_DIREITOS_EXCLUIDOS FOR CAD_USUARIO
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = OLD.CODIGO;
END;

COMMIT WORK;

-- A log row is critical by its level. Earlier versions flagged every LOG_SISTEMA row critical, so
-- the yearly maintenance never removed one; the rows they wrote get the flag of their level (a
-- security line is critical only when it tells a refusal).
UPDATE LOG_SISTEMA SET CRITICO = 'NAO'
WHERE CRITICO = 'SIM'
  AND (NIVEL IS DISTINCT FROM 'CRITICO'
       OR (MODULO = 'SEGURANCA' AND DETALHES STARTING WITH '[ACESSO PERMITIDO]'));

COMMIT WORK;
