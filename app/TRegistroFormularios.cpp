/*
 * Builds, once, the table of module windows that the window door in TPortaJanelas looks up by
 * component name: for each window, its component name, action name, caption, shortcut, opening
 * mode, a name and the factory that makes it. Entries are written through Entrada, which turns
 * UTF-16 literals into QStrings, and keep the order they are listed in. After the list is built,
 * two passes change the functionality codes that the door's view check reads: the NF-e wizard
 * takes the NF-e list's code, and three entries lose theirs. Callers get a const reference and
 * cannot change the table.
 */
#include "app/TRegistroFormularios.h"

#include "admin/FormulariosAdmin.h"
#include "app/TFrmAboutBox.h"
#include "catalogue/FormulariosCatalogo.h"
#include "core/FormulariosAdministracao.h"
#include "finance/FormulariosFinanceiro.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/emissao/TFrmCadNFe.h"
#include "pos/FormulariosPDV.h"

namespace {

// Makes one entry from null-terminated UTF-16 literals, which QString::fromUtf16 reads up to their
// terminator; the shortcut, the mode and the factory pointer pass through unchanged. The factory
// is a plain function pointer taking the owner widget, so every factory listed in the table must
// have exactly that signature.
TFormularioRegistrado Entrada(const char16_t* AComponente, const char16_t* AAcao, const char16_t* ACaption,
                              QKeySequence AAtalho, TModoAbertura AModo, const char16_t* ANome,
                              TfrmUniversal* (*AFabrica)(QWidget*))
{
    // One conversion serves twice: the component name is given as both of the first two members of
    // the aggregate.
    const QString componente = QString::fromUtf16(AComponente);
    return {componente, componente, QString::fromUtf16(AAcao), QString::fromUtf16(ACaption), AAtalho,
            AModo, QString::fromUtf16(ANome), AFabrica};
}

} // namespace

// Each call returns the same vector. A lookup that walks it in order and stops at the first match,
// as AbrirJanelaDoPDV does, never reaches a second entry with the same component name, so names in
// the table must stay distinct.
const std::vector<TFormularioRegistrado>& FormulariosRegistrados()
{
    using M = TModoAbertura;
    // A function-local static, built by the lambda on the first call only; C++ runs that build
    // once even with concurrent callers, and the vector lives until the program ends, so the
    // returned reference stays valid.
    static const std::vector<TFormularioRegistrado> tabela = [] {
        // A default QKeySequence is empty: an entry given nenhum has no shortcut.
        const QKeySequence nenhum;
        // The table keeps this order. The shortcuts F5 to F11 and Ctrl+C, Ctrl+D and Ctrl+E each
        // appear once. Modes are maPDV for the counter, maAba, maModal, and maSobre for the About
        // box alone, which PodeAbrirFormulario lets through without reading any code. The
        // counter's opener runs whichever entry it finds modally, whatever that entry's mode.
        std::vector<TFormularioRegistrado> t{
            Entrada(u"FrmPDV", u"AcPDV", u"PDV", QKeySequence(Qt::Key_F5), M::maPDV, u"PDV", CriarFrmPDV),
            Entrada(u"FrmNotaFiscal", u"AcNFe", u"Emissão de NF-e", QKeySequence(Qt::Key_F6), M::maAba,
                    u"Formulário de Nota Fiscal", CriarFrmNotaFiscal),
            // The NF-e wizard, under the NF-e list's rights (set below).
            Entrada(u"FrmCadNFe", u"AcCadNFe", u"Emissao de NFe", nenhum, M::maModal, u"Emissão de NFe",
                    CriarFrmCadNFe),
            Entrada(u"FrmManutencaoNFCe", u"AcManutNFCe", u"Manutenção NFC-e", QKeySequence(Qt::Key_F7), M::maAba,
                    u"Formulário de NFCe", CriarFrmManutencaoNFCe),
            Entrada(u"FrmPedidoVendas", u"AcPedVendas", u"Pedido de Vendas", QKeySequence(Qt::Key_F8), M::maAba,
                    u"Formulário de Pedidos de Vendas", CriarFrmPedidoVendas),
            Entrada(u"FrmCadTabelaPreco", u"AcTabelaPreco", u"Tabela de Preços", nenhum, M::maAba,
                    u"Formulário de Tabela de Preços", CriarFrmCadTabelaPreco),
            Entrada(u"FrmCadClientes", u"AcCliente", u"Clientes", QKeySequence(Qt::CTRL | Qt::Key_C), M::maAba,
                    u"Formulário de Clientes", CriarFrmCadClientes),
            Entrada(u"FrmCadFornecedor", u"AcFornecedor", u"Fornecedores", QKeySequence(Qt::CTRL | Qt::Key_D),
                    M::maAba, u"Formulário Fornecedor", CriarFrmCadFornecedor),
            Entrada(u"FrmCadProdutos", u"AcProduto", u"Produtos", QKeySequence(Qt::CTRL | Qt::Key_E), M::maAba,
                    u"Formulário de Produtos", CriarFrmCadProdutos),
            Entrada(u"FrmCadColaborador", u"AcColaborador", u"Colaboradores", nenhum, M::maAba,
                    u"Formulário de Colaboradores", CriarFrmCadColaborador),
            Entrada(u"FrmCadTransportadora", u"AcTransportadora", u"Transportadoras", nenhum, M::maAba,
                    u"Formulário de Transportadoras", CriarFrmCadTransportadora),
            Entrada(u"frmCadBancos", u"AcCadBancos", u"Bancos", nenhum, M::maAba, u"Formulário de Bancos",
                    CriarfrmCadBancos),
            Entrada(u"FrmCadFormaPagto", u"AcFormaPagamento", u"Formas de Pagamento", nenhum, M::maAba,
                    u"Formulário de Formas de Pagamento", CriarFrmCadFormaPagto),
            Entrada(u"FrmCadContaCorrente", u"AcContaCorrente", u"Contas Correntes", nenhum, M::maAba,
                    u"Formulário de Conta Corrente", CriarFrmCadContaCorrente),
            Entrada(u"FrmCadPlanoContas", u"AcPlanoContas", u"Plano de Contas", nenhum, M::maAba,
                    u"Formulário de Plano de Contas", CriarFrmCadPlanoContas),
            Entrada(u"FrmCadGrupos", u"AcGrupo", u"Grupos", nenhum, M::maAba, u"Formulário de Grupos de Produtos",
                    CriarFrmCadGrupos),
            Entrada(u"FrmCadSubGrupo", u"AcSubGrupo", u"Sub-Grupos", nenhum, M::maAba,
                    u"Formulário de Sub-Grupos de Produtos", CriarFrmCadSubGrupo),
            Entrada(u"FrmCadTabelaNCM", u"AcNCM_CST", u"NCM | CST", nenhum, M::maAba, u"Formulário de NCM",
                    CriarFrmCadTabelaNCM),
            Entrada(u"FrmAtualizarIBPT", u"AcAtualizarIBPT", u"Atualizar IBPT", nenhum, M::maAba,
                    u"Formulário de IBPT", CriarFrmAtualizarIBPT),
            Entrada(u"FrmEtiquetas", u"AcImpressaoEtiquetas", u"Impressão de Etiquetas", nenhum, M::maAba,
                    u"Formulário de Etiquetas de Produtos", CriarFrmEtiquetas),
            Entrada(u"FrmEtiquetaCaixa", u"AcVolmeEtiquetas", u"Volume de Etiquetas", nenhum, M::maAba,
                    u"Formulário de Etiquetas de Caixa", CriarFrmEtiquetaCaixa),
            Entrada(u"FrmBalancoEstoque", u"AcBalancoEstoque", u"Balanço de Estoque", nenhum, M::maAba,
                    u"Formulário de Balanço de Estoque", CriarFrmBalancoEstoque),
            Entrada(u"FrmNfeEntrada", u"AcEntradaXML", u"Entrada de XML", nenhum, M::maAba,
                    u"Formulário de Entrada por XML", CriarFrmNfeEntrada),
            Entrada(u"FrmContaReceber", u"AcBaixarReceber", u"Contas a Receber", QKeySequence(Qt::Key_F9), M::maAba,
                    u"Formulário de Contas a Receber", CriarFrmContaReceber),
            Entrada(u"FrmCarneImprimir", u"AcCarneReceber", u"Carnês a Receber", nenhum, M::maModal,
                    u"Impressão de Carnê", CriarFrmCarneImprimir),
            Entrada(u"FrmRelCtaReceber", u"AcRelatorioReceber", u"Relatórios Receber", nenhum, M::maModal,
                    u"Relatório de Contas a Receber", CriarFrmRelCtaReceber),
            Entrada(u"FrmContaPagar", u"AcBaixarPagar", u"Contas a Pagar", QKeySequence(Qt::Key_F10), M::maAba,
                    u"Formulário de Contas a Pagar", CriarFrmContaPagar),
            Entrada(u"FrmCaixa", u"AcCaixa", u"Movimento de Caixa", QKeySequence(Qt::Key_F11), M::maAba,
                    u"Formulário de Caixa", CriarFrmCaixa),
            Entrada(u"FrmMovimentacoesBancarias", u"AcBanco", u"Movimento Bancário", nenhum, M::maAba,
                    u"Formulário de Controle Bancário", CriarFrmMovimentacoesBancarias),
            Entrada(u"FrmCofre", u"AcCofre", u"Cofre", nenhum, M::maAba, u"Formulário de Controle do Cofre",
                    CriarFrmCofre),
            Entrada(u"FrmControleCartao", u"AcVendasCartao", u"Vendas com Cartão", nenhum, M::maAba,
                    u"Formulário de Controle de Cartão", CriarFrmControleCartao),
            Entrada(u"FrmDemonstrativos", u"AcFaturamento", u"Demonstrativo de Faturamento", nenhum, M::maAba,
                    u"Formulário de Demonstrativos", CriarFrmDemonstrativos),
            Entrada(u"FrmConfigEmpresa", u"AcEmpresa", u"Configurações da Empresa", nenhum, M::maModal,
                    u"Configurações da Empresa", CriarFrmConfigEmpresa),
            Entrada(u"FrmCadUsuario", u"AcUsuario", u"Usuários", nenhum, M::maAba, u"Formulário de Usuários",
                    CriarFrmCadUsuario),
            Entrada(u"frmBackup", u"AcBackup", u"Backup", nenhum, M::maModal, u"Formulário de Backup",
                    CriarfrmBackup),
            Entrada(u"FrmServidorSistema", u"AcServidor", u"Configurações do Servidor", nenhum, M::maModal,
                    u"Configurações do Servidor", CriarFrmServidorSistema),
            Entrada(u"FrmAtualiza", u"AcAtualizacoes", u"Atualizações", nenhum, M::maModal,
                    u"Atualizações do Sistema", CriarFrmAtualiza),
            Entrada(u"FrmcClassTrib", u"AcIBSeCBS", u"IBS e CBS", nenhum, M::maModal, u"Tabela IBS e CBS",
                    CriarFrmcClassTrib),
            Entrada(u"FrmReformaTributariaNCM", u"AcIBSCBSNCM", u"IBS e CBS por NCM", nenhum, M::maModal, u"",
                    CriarFrmReformaTributariaNCM),
            // The stock report filters of the "&Relatórios" menu's "Estoque" entry.
            Entrada(u"frmFiltrosRelatorios", u"AcRelatorioEstoque", u"Estoque", nenhum, M::maModal,
                    u"Relatórios de Estoque", CriarfrmFiltrosRelatorios),
            Entrada(u"FrmAboutBox", u"AcSobre", u"Sobre o Sistema", nenhum, M::maSobre, u"Sobre o Sistema",
                    CriarFrmAboutBox),
        };
        // The About box is the one window without a right; the company settings and the users
        // register have none either: administrators only.
        for (TFormularioRegistrado& f : t)
            if (f.NomeComponente == u"FrmCadNFe")
                f.CodigoFuncionalidade = QStringLiteral("FrmNotaFiscal");
        // Runs after the pass that gives FrmCadNFe the FrmNotaFiscal code, so the wizard's view
        // check reads the NF-e list's right. The About box's cleared code is never read, since
        // PodeAbrirFormulario returns true on maSobre first.
        for (TFormularioRegistrado& f : t)
            if (f.NomeComponente == u"FrmAboutBox" || f.NomeComponente == u"FrmConfigEmpresa" ||
                f.NomeComponente == u"FrmCadUsuario")
                f.CodigoFuncionalidade.clear();
        // Both passes finish inside the lambda, before the static is set, so no caller ever sees
        // an entry with its unadjusted code.
        return t;
    }();
    // The same object on every call, never changed afterwards, so pointers a caller keeps to its
    // entries stay valid.
    return tabela;
}
