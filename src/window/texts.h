// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarvenold developers

#pragma once

// Every word the learner can see, and the program's fixed file names, in one place.

#include "app/version.h"

#include <QString>

namespace texts {

inline const QString windowTitle = QStringLiteral("Tarvenold" TARVENOLD_VERSION "版");
inline const QString credit = QStringLiteral("Tarvenold " TARVENOLD_VERSION);

inline const QString questionCaption = QStringLiteral("问题:");
inline const QString answerCaption = QStringLiteral("回答:");
inline const QString resultCaption = QStringLiteral("结果:");
inline const QString importButton = QStringLiteral("excel文件");
inline const QString exportButton = QStringLiteral("导出");
inline const QString clearButton = QStringLiteral("清零");

// The direction labels are both the radio buttons' texts and the values of DrillState::kind.
inline const QString chineseToEnglish = QStringLiteral("汉译英");
inline const QString englishToChinese = QStringLiteral("英译汉");

// What a screen reader says of the window and of the fields no caption names. The captions
// name the question, answer and result fields.
inline const QString windowDescription = QStringLiteral(
    "英语单词听写练习: 先点击\"excel文件\"导入单词表, 然后在回答框中按下或右方向键出题, "
    "输入答案后按回车键判定, 按上或左方向键查看已回答的题目; 判定结果和提示显示在结果框中");
inline const QString pathFieldName = QStringLiteral("excel文件路径");
inline const QString pathFieldDescription = QStringLiteral("最近一次导入的excel文件的路径");
inline const QString answerFieldDescription =
    QStringLiteral("按下或右方向键出题, 按回车键判定, 按上或左方向键查看已回答的题目");
inline const QString resultBoxName = QStringLiteral("结果");
inline const QString resultBoxDescription = QStringLiteral("显示每道题的判定结果和各项操作的提示");

// Drill feedback (red).
inline const QString answerPrompt = QStringLiteral("请回答当前问题!");
inline const QString correctVerdict = QStringLiteral("回答正确!");
inline const QString wrongVerdict = QStringLiteral("回答错误!正确答案为");
inline const QString noAnswersYet = QStringLiteral("您还没有回答任何题目");
inline const QString atFirstAnswer = QStringLiteral("这已经是第一道题了");
inline const QString emptyVocabulary =
    QStringLiteral("词汇表是空的, 请先点击\"excel文件\"导入单词表!");

// Import (black).
inline const QString importDialogCaption = QStringLiteral("选择excel文件");
inline const QString importDialogFilter = QStringLiteral("excel文件 (*.xls *.xlsx)");
inline const QString importFormatError = QStringLiteral("excel文件格式错误!");
inline const QString importSucceededBefore = QStringLiteral("excel文件导入成功!共计");
inline const QString importSucceededAfter = QStringLiteral("条词汇信息");
inline const QString importCannotOpen = QStringLiteral("无法打开该文件, 词汇表未改变!");
inline const QString importNotAWorkbook =
    QStringLiteral("该文件不是excel工作簿(.xls或.xlsx), 词汇表未改变!");
inline const QString importEncrypted =
    QStringLiteral("该excel文件已加密, 无法读取, 请先取消密码保护再导入!");
inline const QString importDamaged = QStringLiteral("该excel文件已损坏, 无法读取, 词汇表未改变!");
inline const QString importTooLarge =
    QStringLiteral("该excel文件超出了excel的行列上限, 无法读取, 词汇表未改变!");

// Answer log (black).
inline const QString logFileName = QStringLiteral("data.txt");
inline const QString logUpdated = QStringLiteral("data.txt文件已更新!");
inline const QString logNotWritten =
    QStringLiteral("data.txt无法写入, 文件保持原样, 答题记录已保留, 请检查该文件后重新导出!");
inline const QString logQuestion = QStringLiteral("问题:");
inline const QString logTyped = QStringLiteral("你的答案为:");
inline const QString logCorrect = QStringLiteral("回答正确!");
inline const QString logWrong = QStringLiteral("回答错误!");
inline const QString logExpected = QStringLiteral("正确答案为");

inline const QString iconFileName = QStringLiteral("tes.ico");

} // namespace texts
