#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"

#include <QString>

#include "core/TdmConexao.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "pos/venda/TNumerosAbandonados.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace V = VocabularioVenda;

void TRegistroInutilizacaoNFCe::RegistrarInutilizacao(int AEmpresa, int ASerie, int AInicial, int AFinal)
{
    if (AFinal < AInicial)
        return;
    Connection& conexao = ConexaoDoPrograma();
    TransactionGuard guarda(conexao);
    const QString modelo = QString::fromUtf8(V::Modelo::NFCE);
    const QString chave = QString::fromUtf8(V::ChaveNaoGerada);
    const QString codigo = QString::fromUtf8(V::SituacaoCodigo::InutilizadaNFCe);
    const QString serie = QString::number(ASerie);
    Query atualiza(conexao, QStringLiteral(
        "UPDATE VENDAS SET NFE_SITUACAOCODIGO = :CODIGO, NFE_CHAVEACESSO = :CHAVE WHERE EMPRESA = :EMPRESA "
        "AND MODELO = :MODELO AND TRIM(SERIE) = :SERIE AND NUMERO_NOTAFISCAL = :NUMERO"));
    Query insere(conexao, QStringLiteral(
        "INSERT INTO VENDAS (NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, MODELO, SERIE, EMISSAO, DATA_ENTRADASAIDA, "
        "EMPRESA, ID_CLIENTE, ID_USUARIO, ID_CAIXA, ID_VENDEDOR, TOTAL_NF, NFE_SITUACAOCODIGO) VALUES (:NUMERO, "
        ":CHAVE, :MODELO, :SERIE, :HOJE, :HOJE, :EMPRESA, 0, 0, 0, 0, 0, :CODIGO)"));
    const TDateTime hoje = TDateTime::fromDate(Clock::today());
    for (int numero = AInicial; numero <= AFinal; ++numero) {
        atualiza.param(QStringLiteral("CODIGO")).setString(codigo);
        atualiza.param(QStringLiteral("CHAVE")).setString(chave);
        atualiza.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        atualiza.param(QStringLiteral("MODELO")).setString(modelo);
        atualiza.param(QStringLiteral("SERIE")).setString(serie);
        atualiza.param(QStringLiteral("NUMERO")).setInteger(numero);
        atualiza.execute();
        if (atualiza.rowsAffected() == 0) {
            insere.param(QStringLiteral("NUMERO")).setInteger(numero);
            insere.param(QStringLiteral("CHAVE")).setString(chave);
            insere.param(QStringLiteral("MODELO")).setString(modelo);
            insere.param(QStringLiteral("SERIE")).setString(serie);
            insere.param(QStringLiteral("HOJE")).setDate(hoje);
            insere.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
            insere.param(QStringLiteral("CODIGO")).setString(codigo);
            insere.execute();
        }
        Checkpoint::reach(QString::fromLatin1(PassoNumero));
    }
    // The numbers left behind that this range voids are done with.
    TNumerosAbandonados::MarcarInutilizados(conexao, AEmpresa, serie, AInicial, AFinal);
    guarda.commit();
}
