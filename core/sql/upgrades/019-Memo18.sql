-- Companies that existed before the switch do not fill the tax-reform groups.
UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'NAO' WHERE GERA_REFORMA_TRIBUTARIA IS NULL;
