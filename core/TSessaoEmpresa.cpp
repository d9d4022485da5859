/*
 * Keeps in-memory copies of the active company's CONFIG_EMPRESAS row, its CONFIG_TERMINAIS rows
 * and the current terminal. DefinirEmpresaAtiva fills the company and the terminal list, and
 * DefinirTerminalAtivo then picks one entry of that list. The reload methods refresh the list or
 * the current terminal and let failures reach the caller. The other entry points catch failures
 * and pass them to logarErro. Construction and destruction swap the global SessaoEmpresa, so the
 * instance that was current before comes back.
 */
#include "core/TUtilitarios.h"
#include "core/TSessaoEmpresa.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoUsuario.h"
#include "core/TTratamentoErros.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

TSessaoEmpresa* SessaoEmpresa = nullptr;

namespace {

// The user id every log entry carries; 0 when no user session exists, so logging also works before
// the login.
int usuarioDaSessao()
{
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

// Logs the failure at error level under the SESSAO module with the classified message, then hands
// it to the error handler with `contexto`.
void logarErro(const QString& formulario, const QString& acao, const std::exception& erro,
               const QString& contexto)
{
    TGerenciadorLog::LogarSistema(usuarioDaSessao(), QStringLiteral("SESSAO"), formulario, acao,
                                  TClassificacaoErro::Mensagem(erro), TNivelLog::nlError);
    TTratamentoErros::TratarErro(erro, contexto);
}

TDadosEmpresa lerEmpresa(int empresa)
{
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    q.open();
    if (q.eof())
        throw PlatformError(QStringLiteral("Empresa não encontrada!"));
    // A fresh record: nothing of the previous company (its logo above all) stays behind.
    TDadosEmpresa dados;
    dados.Limpar();
    dados.CopiarLinha(q);
    // Set after the row copy, so this value replaces whatever the copy put there.
    dados.GeradorDANFE = QStringLiteral("FORTESREPORT");
    // A PIX account of another company is not used: this company's PIX money never moves another
    // company's balance (the company settings say so).
    if (dados.PIX_IDBANCO > 0 && !TUtilitarios::ContaCorrenteDaEmpresa(dados.PIX_IDBANCO, empresa))
        dados.PIX_IDBANCO = 0;
    return dados;
}

// The company's terminals by name; with `nome`, that one only (none when it is gone).
QList<TDadosTerminal> lerTerminais(int empresa, const QString& nome = QString())
{
    // Two query texts: the full list ordered by name, or the single row matched on company and
    // name. Only the second binds NOME.
    Query q(ConexaoDoPrograma(),
            nome.isEmpty() ? QStringLiteral("SELECT * FROM CONFIG_TERMINAIS WHERE EMPRESA = :EMPRESA ORDER BY NOME")
                           : QStringLiteral("SELECT * FROM CONFIG_TERMINAIS WHERE EMPRESA = :EMPRESA AND NOME = :NOME"));
    q.param(QStringLiteral("EMPRESA")).setInteger(empresa);
    if (!nome.isEmpty())
        q.param(QStringLiteral("NOME")).setString(nome);
    q.open();
    QList<TDadosTerminal> terminais;
    while (!q.eof()) {
        TDadosTerminal t;
        t.Limpar();
        t.CopiarLinha(q);
        terminais.append(t);
        q.next();
    }
    return terminais;
}

} // namespace

// Remembers the instance that was global before, then becomes the global. Company, terminal and
// card start reset, so the accessors read empty records until a company is activated.
TSessaoEmpresa::TSessaoEmpresa()
    : FParametrosBalanca(std::make_unique<TParametrosBalanca>()), FAnterior(SessaoEmpresa)
{
    FDadosEmpresa.Limpar();
    FTerminalAtual.Limpar();
    FCartaoPagamento.LimparCampos();
    SessaoEmpresa = this;
}

// Restores the previous instance only while this one is still the global; a later instance that
// took over keeps the global. Example: tests make A, then B, then destroy B, and A is current
// again.
TSessaoEmpresa::~TSessaoEmpresa()
{
    if (SessaoEmpresa == this)
        SessaoEmpresa = FAnterior;
}

void TSessaoEmpresa::Logar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes) const
{
    TGerenciadorLog::LogarSistema(usuarioDaSessao(), QStringLiteral("SESSAO"), AFormulario, AAcao, ADetalhes,
                                  TNivelLog::nlInfo);
}

void TSessaoEmpresa::DefinirEmpresaAtiva(int AEmpresaID)
{
    try {
        // Both reads finish into locals before any member changes. A missing company or a failed
        // terminal query therefore leaves the company, the list and the current terminal
        // untouched.
        TDadosEmpresa dados = lerEmpresa(AEmpresaID);
        QList<TDadosTerminal> terminais = lerTerminais(AEmpresaID);
        FDadosEmpresa = std::move(dados);
        FTerminaisDisponiveis = std::move(terminais);
        // Another company's terminal row never serves this one (its printer, CFOP, fiscal or
        // not): the terminal is set again for the company now active.
        if (FTerminalAtual.EMPRESA != AEmpresaID)
            FTerminalAtual.Limpar();
        Logar(QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA_CARREGADA"),
              Format(u"Empresa: %d - %s", {FDadosEmpresa.EMPRESA, FDadosEmpresa.RAZAO_SOCIAL}));
        Logar(QStringLiteral("TERMINAIS"), QStringLiteral("TERMINAIS_CARREGADOS"),
              Format(u"Total: %d terminais carregados para empresa %d",
                     {static_cast<int>(FTerminaisDisponiveis.size()), AEmpresaID}));
        Logar(QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA_ATIVA_DEFINIDA"),
              Format(u"Empresa: %d (%s)", {FDadosEmpresa.EMPRESA, FDadosEmpresa.RAZAO_SOCIAL}));
    } catch (const std::exception& erro) {
        // Caught and not raised. Callers see the outcome only in DadosEmpresa, which after a
        // failure still holds the previous company.
        logarErro(QStringLiteral("EMPRESA"), QStringLiteral("ERRO_DEFINIR_EMPRESA"), erro,
                  QStringLiteral("Erro ao definir empresa ativa"));
    }
}

void TSessaoEmpresa::DefinirTerminalAtivo(const QString& ANomeTerminal)
{
    try {
        // Reset before the search, so a name missing from the list leaves no terminal current
        // rather than the previous one.
        FTerminalAtual.Limpar();
        for (const TDadosTerminal& t : FTerminaisDisponiveis) {
            // The first match wins. The list holds only the active company's rows, so a terminal
            // of another company is never found.
            if (t.NOME.compare(ANomeTerminal, Qt::CaseInsensitive) == 0) {
                FTerminalAtual = t;
                Logar(QStringLiteral("TERMINAL"), QStringLiteral("TERMINAL_ATIVO_DEFINIDO"),
                      Format(u"Terminal: %s (%s)", {FTerminalAtual.NOME, FTerminalAtual.IP}));
                return;
            }
        }
        // Thrown inside the try, so "not found" is logged and shown the same way as a database
        // failure.
        throw PlatformError(Format(u"Terminal \"%s\" não encontrado!", {ANomeTerminal}));
    } catch (const std::exception& erro) {
        logarErro(QStringLiteral("TERMINAL"), QStringLiteral("ERRO_DEFINIR_TERMINAL"), erro,
                  QStringLiteral("Erro ao definir terminal ativo"));
    }
}

void TSessaoEmpresa::RecarregarTerminais()
{
    if (!EmpresaSelecionada())
        throw PlatformError(QStringLiteral("Não é possível recarregar terminais sem empresa selecionada"));
    // Assigned only when the read returns. The current terminal is left alone and may differ from
    // its new list entry until RecarregarTerminalAtual runs.
    FTerminaisDisponiveis = lerTerminais(FDadosEmpresa.EMPRESA);
    Logar(QStringLiteral("TERMINAIS"), QStringLiteral("TERMINAIS_CARREGADOS"),
          Format(u"Total: %d terminais carregados para empresa %d",
                 {static_cast<int>(FTerminaisDisponiveis.size()), FDadosEmpresa.EMPRESA}));
    Logar(QStringLiteral("TERMINAIS"), QStringLiteral("TERMINAIS_RECARREGADOS"),
          Format(u"Lista de terminais recarregada para empresa %d. Total: %d terminais",
                 {FDadosEmpresa.EMPRESA, static_cast<int>(FTerminaisDisponiveis.size())}));
}

void TSessaoEmpresa::RecarregarTerminalAtual()
{
    if (!TerminalSelecionado())
        return;
    // Queried by the current record's own company and name, not the active company's. The result
    // goes into a local, so a failure or a vanished row changes nothing.
    const QList<TDadosTerminal> linha = lerTerminais(FTerminalAtual.EMPRESA, FTerminalAtual.NOME);
    if (linha.isEmpty())
        throw PlatformError(Format(u"Terminal \"%s\" não encontrado!", {FTerminalAtual.NOME}));
    FTerminalAtual = linha.first();
    // Keeps the list entry in step with the current terminal, so name, IP and cash-register
    // lookups see the new settings. The exact-case match works because the current record's name
    // came from the list or the table.
    for (TDadosTerminal& t : FTerminaisDisponiveis)
        if (t.EMPRESA == FTerminalAtual.EMPRESA && t.NOME == FTerminalAtual.NOME)
            t = FTerminalAtual;
    Logar(QStringLiteral("TERMINAL"), QStringLiteral("TERMINAL_RECARREGADO"),
          Format(u"Terminal: %s - Tipo: %s", {FTerminalAtual.NOME, FTerminalAtual.PDVTIPOFISCAL}));
}

void TSessaoEmpresa::LimparSessao()
{
    FDadosEmpresa.Limpar();
    FTerminalAtual.Limpar();
    FTerminaisDisponiveis.clear();
    FEmpresasDisponiveis.clear();
    Logar(QStringLiteral("EMPRESA"), QStringLiteral("SESSAO_EMPRESA_LIMPA"),
          QStringLiteral("Sessão de empresa encerrada"));
}

void TSessaoEmpresa::CarregarEmpresasDisponiveis()
{
    try {
        // Cleared first, so a failed query leaves the list empty rather than holding the previous
        // one.
        FEmpresasDisponiveis.clear();
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ FROM "
                                                    "CONFIG_EMPRESAS ORDER BY RAZAO_SOCIAL"));
        q.open();
        QStringList empresas;
        // Holds the EMPRESA of the last row read. With exactly one row, that is the company
        // activated below.
        int unica = 0;
        while (!q.eof()) {
            unica = q.field(QStringLiteral("EMPRESA")).asInteger();
            empresas.append(Format(u"%d|%s|%s|%s", {unica, q.field(QStringLiteral("RAZAO_SOCIAL")).asString(),
                                                    q.field(QStringLiteral("NOME_FANTASIA")).asString(),
                                                    q.field(QStringLiteral("CNPJ")).asString()}));
            q.next();
        }
        q.close();
        FEmpresasDisponiveis = empresas;
        // With a single company there is nothing to choose. Its activation reports its own
        // failure, and the count is logged either way.
        if (FEmpresasDisponiveis.size() == 1)
            DefinirEmpresaAtiva(unica);
        Logar(QStringLiteral("EMPRESAS"), QStringLiteral("EMPRESAS_CARREGADAS"),
              Format(u"Total: %d empresas disponíveis", {static_cast<int>(FEmpresasDisponiveis.size())}));
    } catch (const std::exception& erro) {
        logarErro(QStringLiteral("EMPRESAS"), QStringLiteral("ERRO_CARREGAR_EMPRESAS"), erro,
                  QStringLiteral("Erro ao carregar empresas disponíveis"));
    }
}

QString TSessaoEmpresa::ObterResumoEmpresa() const
{
    if (!EmpresaSelecionada())
        return QStringLiteral("Nenhuma empresa selecionada");
    return Format(u"Empresa: %s - CNPJ: %s", {FDadosEmpresa.RAZAO_SOCIAL, FDadosEmpresa.CNPJFormatado()});
}

QString TSessaoEmpresa::ObterResumoTerminal() const
{
    if (!TerminalSelecionado())
        return QStringLiteral("Nenhum terminal selecionado");
    return Format(u"Terminal: %s - IP: %s - Tipo: %s",
                  {FTerminalAtual.NOME, FTerminalAtual.IP, FTerminalAtual.TIPO_PDV});
}

TDadosTerminal TSessaoEmpresa::ObterTerminalPorNome(const QString& ANome) const
{
    // Searches only the loaded list, so a terminal added elsewhere shows up only after
    // RecarregarTerminais or a new activation.
    for (const TDadosTerminal& t : FTerminaisDisponiveis)
        if (t.NOME.compare(ANome, Qt::CaseInsensitive) == 0)
            return t;
    return TDadosTerminal();
}

TDadosTerminal TSessaoEmpresa::ObterTerminalPorIP(const QString& AIP) const
{
    for (const TDadosTerminal& t : FTerminaisDisponiveis)
        if (t.IP.compare(AIP, Qt::CaseInsensitive) == 0)
            return t;
    return TDadosTerminal();
}

// Keeps list order, which is by name after an activation or RecarregarTerminais.
QList<TDadosTerminal> TSessaoEmpresa::ObterTerminaisCaixa() const
{
    QList<TDadosTerminal> caixas;
    for (const TDadosTerminal& t : FTerminaisDisponiveis)
        if (t.EhCaixa())
            caixas.append(t);
    return caixas;
}
