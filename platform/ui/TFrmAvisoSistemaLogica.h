#pragma once

// The rules of the program's message dialog: default texts, button set and captions, colours by
// icon kind, and which button Enter and Esc press. TFrmAvisoSistema only applies them.

#include <QColor>
#include <QString>

class TFrmAvisoSistemaLogica
{
public:
    enum class TBotao { Nenhum, Confirmar, Cancelar };

    QString sTituloJanela;
    QString sTituloMensagem;
    QString sMSG;
    // Icon kind: "ERRO", "CRÍTICO", "AVISO", "ATENÇÃO", "SUCESSO", "EXCLUIR", "INFO", "PERGUNTA".
    QString sCaminhoIcone;
    // Button set: "OK", "PERGUNTA", "CONFIRMACAO" or anything else.
    QString sTipo;

    // The texts shown: a text that is empty after trimming gets its default.
    [[nodiscard]] QString TituloJanela() const;
    [[nodiscard]] QString TituloMensagem() const;
    [[nodiscard]] QString Texto() const;

    // Button set, compared without regard to case.
    [[nodiscard]] bool SomenteOk() const;
    [[nodiscard]] QString LegendaConfirmar() const;
    [[nodiscard]] QString LegendaCancelar() const;

    // Colour of the three labels and the accent colour of the confirm panel and the top line.
    [[nodiscard]] QColor CorTexto() const;
    [[nodiscard]] QColor CorDestaque() const;

    // The button a key presses (Qt::Key values): Enter confirms; Esc cancels, except when the
    // button set is exactly "OK", where it confirms.
    [[nodiscard]] TBotao BotaoDaTecla(int tecla) const;
};
