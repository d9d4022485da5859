#include "fiscal/nfce/TReconstrucaoNFCe.h"

#include <QFileInfo>

#include "catalogue/registros/TClienteRecord.h"
#include "core/TSessaoEmpresa.h"
#include "core/TTransicaoVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "core/TdmConexao.h"
#include "fiscal/nfce/TGeradorNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Errors.h"
#include "pos/TModuloPDV.h"

namespace {

// The sale's situation asked under its row's lock (taken after the turn its caller holds, in the
// written order): a sale whose document may not be sent is refused in its situation's words.
void perguntarSituacaoReconstrucao(Connection& AConexao, int AIDVenda)
{
    TransactionGuard guarda(AConexao);
    if (!TOrdemTravas::TravarVenda(AConexao, nullptr, AIDVenda))
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AIDVenda));
    const QString recusa = TConversaSefaz::Recusa(AIDVenda, TSituacaoVenda::Respostas(TSituacaoVenda::Ler(AConexao, AIDVenda)),
                                                  TConversaSefaz::TPedido::Envio);
    if (!recusa.isEmpty())
        throw ERecusaTransicaoVenda(recusa);
    guarda.commit();
}

} // namespace

QStringList TReconstrucaoNFCe::Reconstruir(TFisNFe& AMotor, int AIDVenda, const QString& AArquivo)
{
    Connection& conexao = ConexaoDoPrograma();
    perguntarSituacaoReconstrucao(conexao, AIDVenda);
    EditBuffer venda(conexao);
    venda.setSql(QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :CODIGO"));
    venda.setTable(QStringLiteral("VENDAS"), QStringLiteral("CODIGO"));
    venda.param(QStringLiteral("CODIGO")).setInteger(AIDVenda);
    venda.open();
    if (!venda.hasCurrent())
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AIDVenda));
    EditBuffer itens(conexao);
    itens.setSql(TModuloPDV::SqlItensVenda());
    itens.param(QStringLiteral("ID")).setInteger(AIDVenda);
    itens.open();
    Query cartoes(conexao, TModuloPDV::SqlCartoesVenda());

    const TNFe& anterior = AMotor.NotasFiscais().Items(0).NFe();
    const int numero = anterior.Ide.nNF;
    const int cNF = anterior.Ide.cNF;
    Registros::TClienteRecord cliente;
    TGeradorNFCe::CarregarCliente(cliente, venda.field(QStringLiteral("ID_CLIENTE")).asInteger(),
                                  venda.field(QStringLiteral("CLIENTE_CPFCNPJ")).asString());
    const TDadosEmpresa empresa = SessaoEmpresa->DadosEmpresa();
    // The QR code's version and the defaults are those of the terminal that sold it.
    TDadosTerminal terminal =
        SessaoEmpresa->ObterTerminalPorNome(venda.field(QStringLiteral("NOME_TERMINAL")).asString().trimmed());
    if (!terminal.EstaPreenchido())
        terminal = SessaoEmpresa->TerminalAtual();
    TGeradorNFCe gerador(AMotor, cliente, empresa, terminal, venda, itens, cartoes);
    gerador.GerarNFCe(numero, false, cNF);

    NotaFiscal& nota = AMotor.NotasFiscais().Items(0);
    nota.Assinar();
    nota.Validar();
    nota.GravarXML(QString(), QFileInfo(AArquivo).absolutePath());
    // Written ahead: the row names the document before it leaves, under the sale's lock and asked
    // again (the sale may have moved while the document was built).
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = TTransicaoVenda::TOperacao::Transmissao;
    escrita.Colunas = {{QStringLiteral("NFE_ARQUIVO"), nota.NomeArq(), {}},
                       {QStringLiteral("NFE_CHAVEACESSO"), nota.NumID(), {}}};
    if (!TTransicaoVenda::Escrever(conexao, AIDVenda, escrita))
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AIDVenda));
    return gerador.ItensSemRetido();
}
