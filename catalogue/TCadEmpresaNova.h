#pragma once

// The first company of a new database as the company register enters it: the fields of its
// dialog and the insert with the seed values every new company gets (negative stock allowed,
// Brazil, NFC-e QR code version 2, the default chart-of-accounts entries). The company number
// comes from the database.

#include <QString>

class Connection;

class TCadEmpresaNova
{
public:
    QString TIPO = QStringLiteral("JURIDICA");  // 'JURIDICA' or 'FISICA'
    QString RAZAO_SOCIAL;
    QString NOME_FANTASIA;
    QString CNPJ;  // the CPF for a person
    QString INSC_ESTADUAL;
    QString INSC_MUNICIPAL;
    QString ATIVIDADE_CNAE;
    QString END_CEP;
    QString END_ENDERECO;
    QString END_NUMERO;
    QString END_COMPLEMENTO;
    QString END_BAIRRO;
    QString END_UF;
    QString TELEFONE;
    QString SITE;
    QString EMAIL;
    // 1 Simples Nacional, 2 excess of the sub-limit, 3 normal regime.
    int REGIME_TRIB = 1;

    // Inserts the row (empty texts as NULL) and returns its EMPRESA. Raises DbError.
    [[nodiscard]] int Gravar(Connection& AConexao) const;
};
