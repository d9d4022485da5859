/*
 * Holds the current message presenter, with a file-local silent one standing in while none is
 * installed. install() swaps the pointer and returns the previous one so it can be restored, and
 * current() never returns null.
 */
#include "platform/ui/MessagePresenter.h"

#include <cstdio>

namespace {

// Used before the program installs its presenter and by tools without windows: nothing blocks.
class SilentPresenter final : public MessagePresenter
{
public:
    bool showDialog(const QString& windowTitle, const QString& messageTitle, const QString& text,
                    const QString&, const QString&) override
    {
        escrever(windowTitle + QStringLiteral(" - ") + messageTitle, text);
        // Returns false, so no question ever counts as confirmed.
        return false;
    }
    bool showStandardBox(StandardBox, const QString& title, const QString& text,
                         StandardButtons) override
    {
        escrever(title, text);
        return false;
    }
    void openWaitBox(const QString& title, const QString& text) override { escrever(title, text); }
    void closeWaitBox() override {}
    // Closing and progress do nothing here; only the opening text of the wait box reaches standard
    // error.
    void setWaitProgress(int, int) override {}
    void processEvents() override {}

private:
    static void escrever(const QString& titulo, const QString& texto)
    {
        // Writes one UTF-8 line per message, for example "Erro: Arquivo não encontrado".
        const QByteArray linha = (titulo + QStringLiteral(": ") + texto + u'\n').toUtf8();
        std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stderr);
    }
};

SilentPresenter g_silencioso;
MessagePresenter* g_atual = nullptr;

} // namespace

MessagePresenter& MessagePresenter::current()
{
    return g_atual ? *g_atual : g_silencioso;
}

MessagePresenter* MessagePresenter::install(MessagePresenter* presenter)
{
    MessagePresenter* anterior = g_atual;
    g_atual = presenter;
    return anterior;
}
