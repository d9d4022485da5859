/*
 * Loads one bank movement, joined with its account, and turns each column into display text stored
 * in FDetalhe for the dialog. ExibirDetalhes resets the detail before loading, so a missing
 * movement or a failed read, both reported in a message box, leaves the defaults rather than the
 * previous movement. Editar and Imprimir only show a notice.
 */
#include "finance/banco/TFormDetalheMovimentacaoLogica.h"

#include "core/TClassificacaoErro.h"
#include "finance/banco/TContasBancarias.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

using ContasBancarias::Mensagem;

namespace {

// "dd/mm/yyyy hh:nn:ss"; "-" for an empty timestamp (rows of other modules may have none).
QString momento(const Field& AField)
{
    if (AField.isNull())
        return QStringLiteral("-");
    return FormatDateTime(u"dd/mm/yyyy hh:nn:ss", AField.asDateTime());
}

// The text, or "-" when empty.
QString ouTraco(const QString& ATexto)
{
    return ATexto.isEmpty() ? QStringLiteral("-") : ATexto;
}

} // namespace

TFormDetalheMovimentacaoLogica::TFormDetalheMovimentacaoLogica(Connection& AConexao) : FConexao(AConexao) {}

void TFormDetalheMovimentacaoLogica::ExibirDetalhes(int AIdMovimento)
{
    FIdMovimento = AIdMovimento;
    FDetalhe = TDetalheMovimentacao();
    CarregarDetalhes();
}

bool TFormDetalheMovimentacaoLogica::CarregarDetalhes()
{
    try {
        // LEFT JOIN, so a movement whose account row is missing still loads; only the account
        // parts are empty.
        Query q(FConexao, QStringLiteral(
                              "SELECT M.CODIGO, M.DATA, M.DC, M.VLR_CREDITO, M.VLR_DEBITO, M.DOCUMENTO, M.HISTORICO,\n"
                              "  M.OBSERVACOES, M.EFETIVADO, M.ID_USUARIO, M.NOME_TERMINAL, M.DATA_CRIACAO,\n"
                              "  M.DATA_ATUALIZACAO, CC.NOME_CORRENTISTA AS CONTA, CC.BANCO, CC.AGENCIA, CC.CTA_CORRENTE\n"
                              "FROM CONTA_CORRENTE_MOVIMENTO M\n"
                              "LEFT JOIN CONTA_CORRENTE CC ON CC.CODIGO = M.CTA_CORRENTE\n"
                              "WHERE M.CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO")).setInteger(FIdMovimento);
        q.open();
        // Returns with FDetalhe still as ExibirDetalhes reset it.
        if (q.eof()) {
            Mensagem(QStringLiteral("Movimentação não encontrada."));
            return false;
        }
        auto texto = [&q](const char* coluna) { return q.field(QString::fromLatin1(coluna)).asString(); };
        TDetalheMovimentacao d;
        d.Carregado = true;
        d.IdMovimentacao = texto("CODIGO");
        d.Data = q.field(QStringLiteral("DATA")).isNull()
                     ? QStringLiteral("-")
                     : FormatDateTime(u"dd/mm/yyyy", q.field(QStringLiteral("DATA")).asDateTime());
        // Only the exact text CREDITO counts as a credit; any other value is shown as a debit.
        d.Credito = texto("DC") == u"CREDITO";
        d.TipoMovimentacao = d.Credito ? QStringLiteral("ENTRADA (Crédito)") : QStringLiteral("SAÍDA (Débito)");
        // The amount comes from the column of its side: a credit of 150 in VLR_CREDITO shows "R$
        // 150,00".
        d.Valor = ContasBancarias::Moeda(q.field(QString::fromLatin1(d.Credito ? "VLR_CREDITO" : "VLR_DEBITO")).asCurrency());
        d.ContaBancaria = texto("CONTA") + QStringLiteral(" - Banco: ") + texto("BANCO") + QStringLiteral(" | Ag: ") +
                          texto("AGENCIA") + QStringLiteral(" | CC: ") + texto("CTA_CORRENTE");
        d.Documento = ouTraco(texto("DOCUMENTO"));
        d.Historico = ouTraco(texto("HISTORICO"));
        // Empty notes read "Sem observações" instead of a dash.
        d.Observacoes = texto("OBSERVACOES").isEmpty() ? QStringLiteral("Sem observações") : texto("OBSERVACOES");
        d.EfetivadoSim = texto("EFETIVADO") == u"SIM";
        d.Efetivado = d.EfetivadoSim ? QStringLiteral("SIM (Conciliado)") : QStringLiteral("NÃO (Pendente)");
        d.Usuario = q.field(QStringLiteral("ID_USUARIO")).isNull() ? QStringLiteral("-")
                                                                    : QStringLiteral("Usuário ID: ") + texto("ID_USUARIO");
        d.Terminal = ouTraco(texto("NOME_TERMINAL"));
        d.DataCriacao = momento(q.field(QStringLiteral("DATA_CRIACAO")));
        d.DataAtualizacao = momento(q.field(QStringLiteral("DATA_ATUALIZACAO")));
        // The detail is built in a local and assigned only here, so a throw part-way leaves the
        // reset detail untouched.
        FDetalhe = d;
        return true;
    } catch (const std::exception& e) {
        Mensagem(QStringLiteral("Erro ao carregar detalhes: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

void TFormDetalheMovimentacaoLogica::Editar()
{
    Mensagem(QStringLiteral("Funcionalidade de edição em desenvolvimento."));
}

void TFormDetalheMovimentacaoLogica::Imprimir()
{
    Mensagem(QStringLiteral("Funcionalidade de impressão em desenvolvimento."));
}
