/*
 * Keeps the transfer dialog's state and rules apart from its widgets. The caller sets FTipoOrigem
 * and FIdOrigem; CarregarOrigem then reads the origin's label and balance, and CarregarDestinos
 * lists counterparts of the other two kinds. AtualizarHistorico builds the history text from the
 * kind and a list index, and ValidarMovimentacao checks the typed entry. ExecutarMovimentacao
 * turns the entry into TDadosMovimentacao and hands it to TPostagemMovimentacao. FListaDestinos is
 * indexed by the dialog's combo indexes.
 */
#include "finance/cofre/TfrmMovimentacaoContasLogica.h"

#include <QStringList>

#include "core/ValorDigitado.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

TfrmMovimentacaoContasLogica::TfrmMovimentacaoContasLogica(Connection& AConexao) : FConexao(AConexao) {}

// The list order is the combo order; "DINHEIRO" comes first and is the one species the posting
// checks against the balance.
QStringList TfrmMovimentacaoContasLogica::Especies()
{
    return {QStringLiteral("DINHEIRO"), QStringLiteral("PIX"),           QStringLiteral("TED"),
            QStringLiteral("DOC"),      QStringLiteral("CHEQUE"),        QStringLiteral("TRANSFERENCIA"),
            QStringLiteral("VALE"),     QStringLiteral("OUTROS")};
}

// Each kind reads four columns in the same positions (name, balance, agency, account), with ''
// where it has none, so one reading below serves all three.
void TfrmMovimentacaoContasLogica::CarregarOrigem()
{
    QString sql;
    QString erro;
    switch (FTipoOrigem) {
    case TTipoOrigem::toCaixa:
        Titulo = QStringLiteral("MOVIMENTAÇÃO DE CAIXA");
        // A register's balance is opening + received − withdrawals + supplies, e.g. 200.00 +
        // 500.00 − 150.00 + 50.00 = 600.00.
        sql = QStringLiteral("SELECT NOME_TERMINAL, COALESCE(VLR_ABRE_CAIXA, 0) + COALESCE(VLR_TOTAL_RECEBIDO, 0)"
                             " - COALESCE(VLR_SANGRIA, 0) + COALESCE(VLR_SUPRIMENTO, 0), '', ''"
                             " FROM CAIXA WHERE ID = :ID AND STATUS = 'ABERTO'");
        erro = QStringLiteral("Caixa não encontrado ou não está aberto!");
        break;
    case TTipoOrigem::toCofre:
        Titulo = QStringLiteral("MOVIMENTAÇÃO DE COFRE");
        // The safe's money as the counter and the safe window read it (the opening credit is
        // among its movements; a conference's card, cheque and term rows are not money).
        sql = QStringLiteral("SELECT '', SALDO, '', '' FROM VIEW_COFRE_SALDO WHERE CODIGO = :ID AND STATUS = 'ABERTO'");
        erro = QStringLiteral("Cofre não encontrado ou não está aberto!");
        break;
    case TTipoOrigem::toBanco:
        Titulo = QStringLiteral("MOVIMENTAÇÃO BANCÁRIA");
        sql = QStringLiteral("SELECT NOME_CORRENTISTA, COALESCE(SALDO, 0), AGENCIA, CTA_CORRENTE"
                             " FROM CONTA_CORRENTE WHERE CODIGO = :ID AND ATIVO = 'SIM'");
        erro = QStringLiteral("Conta corrente não encontrada ou inativa!");
        break;
    default:
        throw PlatformError(QStringLiteral("Tipo de origem não foi definido!"));
    }
    Query q(FConexao, sql);
    q.param(QStringLiteral("ID")).setInteger(FIdOrigem);
    q.open();
    // A closed register or safe, an inactive account or an unknown id yields no row.
    if (q.eof())
        throw PlatformError(erro);
    RotuloOrigem = FTipoOrigem == TTipoOrigem::toCaixa ? QStringLiteral("Caixa: ") + q.field(0).asString()
        : FTipoOrigem == TTipoOrigem::toCofre
            ? QStringLiteral("Cofre #%1").arg(FIdOrigem)
            : QStringLiteral("Banco: %1 - Ag: %2 Cc: %3").arg(q.field(0).asString(), q.field(2).asString(),
                                                              q.field(3).asString());
    // This balance is the one read when the dialog opened; the posting reads it again under lock.
    FSaldoAtual = q.field(1).asCurrency();
    RotuloSaldo = QStringLiteral("Saldo Atual: R$ ") + FormatFloat(u"#,##0.00", FSaldoAtual);
}

// Counterparts are the company's open registers, open safes and active accounts, of the two kinds
// other than the origin's. They are appended in register, safe, bank order, each group sorted by
// its own query.
void TfrmMovimentacaoContasLogica::CarregarDestinos()
{
    FListaDestinos.clear();
    auto caixas = [this] {
        Query q(FConexao, QStringLiteral("SELECT ID, NOME_TERMINAL FROM CAIXA WHERE EMPRESA = :E AND STATUS = 'ABERTO'"
                                         " ORDER BY NOME_TERMINAL"));
        q.param(QStringLiteral("E")).setInteger(FIdEmpresa);
        for (q.open(); !q.eof(); q.next())
            FListaDestinos.append({TTipoOrigem::toCaixa, q.field(0).asInteger(),
                                   QStringLiteral("Caixa: ") + q.field(1).asString()});
    };
    auto cofres = [this] {
        Query q(FConexao, QStringLiteral("SELECT CODIGO FROM COFRE WHERE ID_EMPRESA = :E AND STATUS = 'ABERTO'"
                                         " ORDER BY CODIGO"));
        q.param(QStringLiteral("E")).setInteger(FIdEmpresa);
        for (q.open(); !q.eof(); q.next())
            FListaDestinos.append({TTipoOrigem::toCofre, q.field(0).asInteger(),
                                   QStringLiteral("Cofre #%1").arg(q.field(0).asInteger())});
    };
    auto bancos = [this] {
        Query q(FConexao, QStringLiteral("SELECT CODIGO, NOME_CORRENTISTA, AGENCIA, CTA_CORRENTE FROM CONTA_CORRENTE"
                                         " WHERE EMPRESA = :E AND ATIVO = 'SIM' ORDER BY NOME_CORRENTISTA"));
        q.param(QStringLiteral("E")).setInteger(FIdEmpresa);
        for (q.open(); !q.eof(); q.next())
            FListaDestinos.append({TTipoOrigem::toBanco, q.field(0).asInteger(),
                                   QStringLiteral("%1 - Ag: %2 Cc: %3")
                                       .arg(q.field(1).asString(), q.field(2).asString(), q.field(3).asString())});
    };
    switch (FTipoOrigem) {
    case TTipoOrigem::toCaixa:
        cofres();
        bancos();
        break;
    case TTipoOrigem::toCofre:
        caixas();
        bancos();
        break;
    case TTipoOrigem::toBanco:
        caixas();
        cofres();
        break;
    default:
        break;
    }
    // An empty list, including one left by an unset origin kind, is a refusal, so the dialog never
    // opens with nothing to choose.
    if (FListaDestinos.isEmpty())
        throw PlatformError(QStringLiteral("Nenhum destino disponível para movimentação!"));
}

// An index out of range, such as -1 for an empty combo, gives a default TDestinoInfo of kind
// toNaoDefinido, which ValidarMovimentacao refuses.
TDestinoInfo TfrmMovimentacaoContasLogica::ObterDestinoSelecionado(int AIndice) const
{
    if (AIndice < 0 || AIndice >= FListaDestinos.size())
        return {};
    return FListaDestinos.at(AIndice);
}

// Example: a withdrawal from register 5 toward safe 2 reads "SANGRIA DE CAIXA #5 PARA Cofre #2";
// an index out of range leaves the name empty.
QString TfrmMovimentacaoContasLogica::AtualizarHistorico(bool ASangria, int AIndiceDestino) const
{
    return QStringLiteral("%1 DE %2 #%3 PARA %4")
        .arg(ASangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO"), TPostagemMovimentacao::Palavra(FTipoOrigem))
        .arg(FIdOrigem)
        .arg(ObterDestinoSelecionado(AIndiceDestino).NomeDestino);
}

// Checks run in order and the first failure throws, so the user is told one problem at a time.
void TfrmMovimentacaoContasLogica::ValidarMovimentacao(const TEntrada& AEntrada) const
{
    if (AEntrada.Valor.trimmed().isEmpty())
        throw PlatformError(QStringLiteral("Informe o valor da movimentação!"));
    // Read as every typed amount of money is: a refusal carries the reader's own message.
    const QString recusa = ValorDigitado::RecusaDinheiro(AEntrada.Valor);
    if (!recusa.isEmpty())
        throw PlatformError(recusa);
    // Zero and negative amounts are refused only after the reader has accepted the text.
    if (ValorDigitado::Valor(AEntrada.Valor) <= Currency(0))
        throw PlatformError(QStringLiteral("O valor deve ser maior que zero!"));
    if (AEntrada.Especie.isEmpty())
        throw PlatformError(QStringLiteral("Selecione a espécie da movimentação!"));
    if (ObterDestinoSelecionado(AEntrada.IndiceDestino).TipoDestino == TTipoOrigem::toNaoDefinido)
        throw PlatformError(QStringLiteral("Selecione o destino da movimentação!"));
    if (AEntrada.Documento.trimmed().isEmpty())
        throw PlatformError(QStringLiteral("Informe o número do documento!"));
    // A document number that TBaixaTitulo reserves is refused with that class's own message.
    if (TBaixaTitulo::DocumentoReservado(AEntrada.Documento))
        throw PlatformError(TBaixaTitulo::MensagemDocumentoReservado(AEntrada.Documento));
}

// The amount is parsed again with the reader ValidarMovimentacao accepted, and the history is
// rebuilt exactly as the read-only box shows it.
void TfrmMovimentacaoContasLogica::ExecutarMovimentacao(const TEntrada& AEntrada)
{
    TDadosMovimentacao d;
    d.TipoOrigem = FTipoOrigem;
    d.IdOrigem = FIdOrigem;
    d.Destino = ObterDestinoSelecionado(AEntrada.IndiceDestino);
    d.IdEmpresa = FIdEmpresa;
    d.IdUsuario = FIdUsuario;
    d.Sangria = AEntrada.Sangria;
    d.Valor = ValorDigitado::Valor(AEntrada.Valor);
    d.Especie = AEntrada.Especie;
    d.Data = AEntrada.Data;
    d.Documento = AEntrada.Documento;
    d.Historico = AtualizarHistorico(AEntrada.Sangria, AEntrada.IndiceDestino);
    // Only PlatformError gets the prefix; other exceptions pass to the dialog unchanged.
    try {
        TPostagemMovimentacao(FConexao).Executar(d);
    } catch (const PlatformError& e) {
        throw PlatformError(QStringLiteral("Erro ao executar movimentação: ") + e.mensagem());
    }
}
