#include "core/TNumeracaoNFCe.h"

TNumeracaoNFCe::TMaiorUsado TNumeracaoNFCe::MaiorUsado(Connection& AConexao, int AEmpresa, int ASerie)
{
    // A voided number is a sale row of code 'I' (the voiding's own row).
    return NumeracaoUsada::MaiorUsado(AConexao, AEmpresa, QStringLiteral("65"), QStringLiteral("I"), ASerie);
}

QString TNumeracaoNFCe::RecusaUltimo(Connection& AConexao, int AEmpresa, int ASerie, qlonglong AUltimo)
{
    return NumeracaoUsada::RecusaUltimo(QStringLiteral("Nº da Ultima NFC-e"), ASerie, AUltimo,
                                        MaiorUsado(AConexao, AEmpresa, ASerie));
}
